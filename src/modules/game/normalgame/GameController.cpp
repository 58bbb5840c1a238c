// The table controller's lifecycle, its event table and the turn hand-off.
#include "modules/game/normalgame/GameController.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/CMD.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/normalgame/dialog/DialogController.h"
#include "modules/game/normalgame/prompt/PromptController.h"
#include "modules/game/normalgame/voice/VoicePlayController.h"
#include "music/MusicPlayer.h"
#include "net/Net.h"
#include "net/Pb.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

// The desk model is looked up afresh on every call and not kept in a member. Handlers take one
// pointer at their start, test it for null and use that same pointer to the end of the call.
std::shared_ptr<cache::Desk> GameController::desk() { return table::desk(); }

// The cast is unchecked. It holds because onInitView returns what createView made, and
// createView's return type forces a variant's view to derive from GameView. A null view stays null
// through the cast.
std::shared_ptr<GameView> GameController::view() const { return std::static_pointer_cast<GameView>(getView()); }

// Stricter than view(): a view that exists but has no parent counts as none. It serves work that
// makes sense only on an attached table, such as opening the profit panel or setting the river
// delay on my entry.
std::shared_ptr<GameView> GameController::liveGameView() const {
    auto v = view();
    return v && v->getParent() ? v : nullptr;
}

// ---- lifecycle ---------------------------------------------------------------------------------------

std::shared_ptr<IView> GameController::onInitView() {
    // The reset comes before the view is made, so nothing built with the view can read the flags
    // or the chosen seat of the previous table.
    initData();
    Runtime& rt = table::rt();
    // The background music is faded here and brought back by backgroundSineIn in onRemoveView, so
    // the two calls belong together.
    if (rt.musicPlayer) rt.musicPlayer->backgroundSineOut();
    auto v = createView();
    // A failed view ends the show before any sub-controller is made, because each of them is shown
    // on this view.
    if (!v) return nullptr;
    initSubController(v);
    return v;
}

// Clears what an earlier table may have left. The self-exit mark matters most: processExitGameEvt
// drops the push about my own exit while it is set, so a stale mark would swallow a later exit.
void GameController::initData() {
    bolTimeOutToDrop = false;
    _chosenSeat.reset();
    if (auto d = desk()) d->setIsSelfExit(false);
}

// Variants override this to build their own table view. The result is either a complete view or
// null, and null travels through onInitView to the caller as "no table".
std::shared_ptr<GameView> GameController::createView() {
    auto made = AbstractGameView::create<GameView>();
    if (!made) {
        // An updated layout that lacks a widget must not leave a half-built table: the table is
        // not shown, and the reason names the file and the widget.
        loge("the table cannot be shown: " + made.error().reason, TAG);
        return nullptr;
    }
    // The error case has returned above, so unwrapping the result is valid here.
    return *made;
}

std::shared_ptr<DialogController> GameController::createDialogController() {
    return IController::make<DialogController>();
}

std::shared_ptr<TableVoice> GameController::createVoiceControl() { return IController::make<VoicePlayController>(); }

// Makes the sub-controllers for this view and shows each on it at its own z-order. Voice, risk and
// dialogs come from virtual factories which may answer null to leave that part out, so each is
// tested; the prompt controller is made directly and has no such test.
void GameController::initSubController(const std::shared_ptr<GameView>& v) {
    promptController = IController::make<PromptController>();
    promptController->showView(v.get(), GC::PROMPT_MODULE_ZORDER);
    voiceController = createVoiceControl();
    if (voiceController) voiceController->showView(v.get(), GC::VOICE_MODULE_ZORDER);
    riskController = createRiskControl();
    if (riskController) riskController->showView(v.get(), GC::RISK_MODULE_ZORDER);
    dialogController = createDialogController();
    if (dialogController) dialogController->showView(v.get(), GC::DIALOG_MODULE_ZORDER);
}

// Drops the sub-controllers' event handlers but not the objects: the shared pointers stay set
// until the next initSubController replaces them. The casts give the list one element type, and
// the raw pointers are borrowed for the loop only. Null entries are skipped, which covers a part
// left out by its factory and a view that was never built.
void GameController::cleanSubController() {
    for (IController* c :
         {static_cast<IController*>(voiceController.get()), static_cast<IController*>(promptController.get()),
          static_cast<IController*>(dialogController.get()), static_cast<IController*>(riskController.get())})
        if (c) c->clearModuleEvent();
}

// Drops this controller's own handlers as well as the sub-controllers', whereas onRemoveView calls
// only the second half itself.
void GameController::cleanAllEvent() {
    clearModuleEvent();
    cleanSubController();
}

void GameController::onRemoveView() {
    AbstractGameController::onRemoveView();
    // The model outlives the view, so the ids and the settling flags are cleared by hand. The old
    // desk id is not reset here: the next entry compares it with the new id to decide whether the
    // chat log is emptied.
    if (auto d = desk()) {
        d->setRoomId(std::nullopt);
        d->setDeskId(std::nullopt);
        d->setIsGameSettling(false);
        d->setIsMyGameSettling(false);
    }
    // From here on, other players' entry pushes are dropped until my own entry has been handled
    // again.
    desk_init_success = false;
    Runtime& rt = table::rt();
    if (rt.musicPlayer) rt.musicPlayer->backgroundSineIn();
    if (auto v = view()) v->onReomveView();
    cleanSubController();
}

// ---- the event table ------------------------------------------------------------------------------------

void GameController::onInitModuleEvent() {
    // The base registers its own events first, then this table adds to them.
    AbstractGameController::onInitModuleEvent();
    desk_init_success = false;
    using C = GameController;
    // Turns a member function into a push handler. A call through a member pointer is still
    // virtual, so a variant's override of processGameStartEvt, processResultEvt or handleRspProfit
    // is reached without registering the event again.
    auto push = [this](auto method) { return with<C>([method](C& c, const NetReply& r) { (c.*method)(r); }); };

    // Server pushes.
    addModuleEvent<ET::NET_INPUT_GAME_EVT>(push(&C::processInputGameEvt));
    addModuleEvent<ET::NET_SIT_DOWN_EVT>(push(&C::processSitdownEvt));
    addModuleEvent<ET::NET_STAND_UP_RESPONSE_EVT>(push(&C::processStandUpEvt));
    addModuleEvent<ET::NET_GAME_STAR_EVT>(push(&C::processGameStartEvt));
    addModuleEvent<ET::NET_GAME_STAR_REALY_EVT>(push(&C::processGameStartRealyEvt));
    addModuleEvent<ET::STRUDDLE_NOTIFY>(push(&C::processStraddleEvt));
    addModuleEvent<ET::NOTIFY_SET_STRADDLE>(push(&C::processSetStraddleEvt));
    addModuleEvent<ET::NET_OPEN_SHARE_CARDS_EVT>(push(&C::processOpenSharedCardsEvt));
    addModuleEvent<ET::NET_FOLLOW_RESPONSE_EVT>(push(&C::processFllowEvt));
    addModuleEvent<ET::NET_GIVEUP_RESPONSE_EVT>(push(&C::processGiveUpEvt));
    addModuleEvent<ET::NET_EXIT_RESPONSE_EVT>(push(&C::processExitGameEvt));
    addModuleEvent<ET::NET_RESULT_EVT>(push(&C::processResultEvt));
    addModuleEvent<ET::EVENT_SHOW_USER_CARDS>(push(&C::showUserCards));
    addModuleEvent<ET::EVENT_USER_CHIPS_CHANGE>(push(&C::processUserChipsChangeEvt));
    addModuleEvent<ET::NET_UPDATA_GOLD_EVT>(push(&C::processUpdateGoldEvt));
    addModuleEvent<ET::INTERACT_PHIZ_NTF>(push(&C::handleInteractPhiz));
    addModuleEvent<ET::USER_USE_CALL_TIME_EVT>(push(&C::someoneUserCallTime));
    addModuleEvent<ET::USER_UPDATE_CALL_TIME>(push(&C::updateUsersCallTime));
    addModuleEvent<ET::NET_PRIVATE_DESK_TIME_TIP_EVT>(push(&C::gameLeftTimeTips));
    addModuleEvent<ET::TOTALCHIPS_DETAIL_NOTIFY>(push(&C::nofityChipsDetail));
    addModuleEvent<ET::DESK_RESET_NOTIFY>(push(&C::deskResetNtf));
    addModuleEvent<ET::PAUSE_DESK_NOTIFY>(push(&C::puaseDeskNotify));
    addModuleEvent<ET::RESTART_DESK_NOTIFY>(push(&C::restartDeskNotify));
    addModuleEvent<ET::GAME_RESTART_DESK_NOTIFY>(push(&C::gameRestartDeskNotify));
    addModuleEvent<ET::SETTING_DESK_NOTIFY>(push(&C::settingDeskNotify));
    addModuleEvent<ET::OPENREST_SHARECARDS_NOTIFY>(push(&C::openRestShareCardsNotify));
    addModuleEvent<ET::USERSTATUS_CHANGE_NOTIFY>(push(&C::userStatusChangeNotify));
    addModuleEvent<ET::OCCUPY_SEAT_NOTIFY>(push(&C::notifyOccupySeat));
    addModuleEvent<ET::PERIOD_STAT>(push(&C::handleRspProfit));
    addModuleEvent<ET::DESK_HANDS_INDEX_NOTIFY>(push(&C::deskHandsIndexNotify));
    addModuleEvent<ET::USER_CONFIRM_GAME_START>(push(&C::userBeginGame));
    addModuleEvent<ET::EDIT_USER_PERMS_NOTIFY>(push(&C::editUserPermiNotify));
    addModuleEvent<ET::NET_INVALID_POOL_NTF>(push(&C::handleInvalidPoolNofity));
    addModuleEvent<ET::NET_DESK_MANAGER_NTF>(push(&C::handleDeskManagerNofity));

    // Local requests.
    addModuleEvent<ET::NET_FOLLOW_REQ>(with<C>([](C& c, const FollowReqArgs& a) { c.processFllowReq(a); }));
    // Local events carry their own argument struct instead of a NetReply, so they are bound by a
    // lambda with that type; events without a payload take the controller alone. Virtual handlers
    // such as processExchangeChipsReq still reach the variant's version.
    addModuleEvent<ET::NET_GIVEUP_REQ>(with<C>([](C& c, const GiveUpReqArgs& a) { c.processGiveUpReq(a); }));
    addModuleEvent<ET::NET_STAT_POP_CONFIRM_FOLD_REQ>(with<C>([](C& c) { c.confirmFoldReq(); }));
    addModuleEvent<ET::USER_CALL_TIME>(with<C>([](C& c) { c.handleCallTime(); }));
    addModuleEvent<ET::SET_STRADDLE_REQ>(with<C>([](C& c, const SetStraddleReqArgs& a) { c.setStraddleReq(a); }));
    addModuleEvent<ET::SHOW_CARDS_REQ>(with<C>([](C& c, const ShowCardsReqArgs& a) { c.showCards(a); }));
    addModuleEvent<ET::NOTIFY_SERVER_START>(with<C>([](C& c) { c.notifyServerStart(); }));
    addModuleEvent<ET::CHECK_CHIP_TO_SET_DOWN>(
        with<C>([](C& c, const CheckChipToSetDownArgs& a) { c.checkChipToSetDown(a); }));
    addModuleEvent<ET::GAME_USER_RETURN_INDEX>(
        with<C>([](C& c, const UserReturnIndexArgs& a) { c.requestSitdownByIndex(a); }));
    addModuleEvent<ET::NET_EXCAHNGE_CHIPS_REQ>(
        with<C>([](C& c, const ExchangeChipsReqArgs& a) { c.processExchangeChipsReq(a); }));
    addModuleEvent<ET::GAME_MENU_ACTION>(with<C>([](C& c, const MenuActionArgs& a) { c.processExitToOther(a); }));
    addModuleEvent<ET::NET_STAND_UP_REQ>(with<C>([](C& c) { c.processStandUpReq(); }));
    addModuleEvent<ET::NET_EXIT_REQ>(with<C>([](C& c, const ExitReqArgs& a) { c.processExitReq(a); }));
    addModuleEvent<ET::OCCUPY_SEAT_REQ>(with<C>([](C& c, const OccupySeatReqArgs& a) { c.reqOccupySeat(a); }));
    addModuleEvent<ET::NET_CHAT_REQ>(with<C>([](C& c, const ChatReqArgs& a) { c.processChatReq(a); }));
    addModuleEvent<ET::CHOSE_IS_NEW_HAND_BLIND>(
        with<C>([](C& c, const NewHandBlindArgs& a) { c.choseIsNewHandBlind(a); }));
    addModuleEvent<ET::NET_DESK_COUNTLEAVE>(with<C>([](C& c) { c.leaveDesk(); }));
    addModuleEvent<ET::CMD_CHECK_ACTION>(with<C>([](C& c) { c.checkMenu(); }));

    // Local notices.
    addModuleEvent<ET::GAME_CHANGE_BUTTON_STATUS>(
        with<C>([](C& c, const ChangeButtonStatusArgs& a) { c.changeButtonStatus(a); }));
    addModuleEvent<ET::GAME_HIDE_MY_TURNS_BNT>(with<C>([](C& c) { c.hideMyTurnsBnt(); }));
    addModuleEvent<ET::BACKGROUND_TO_GAME>(with<C>([](C& c) { c.backGroundHandler(); }));
    // Going to the background takes the room countdown off the view, while the handler for coming
    // back, registered just above, has an empty body.
    addModuleEvent<ET::GET_INTO_BACKGROUND>(with<C>([](C& c) { c.getInGroundHandler(); }));
    addModuleEvent<ET::RESET_DESK_LEFTTIME>(with<C>([](C& c, const DeskLeftTimeArgs& a) { c.updateGameLeftTime(a); }));
    addModuleEvent<ET::MUTIDESK_BATCH_RESULT_NOTIFY>(
        with<C>([](C& c, const BatchResultArgs& a) { c.notityProcessBatchResult(a); }));
    addModuleEvent<ET::MUTIDESK_AFTERSHOW_LEFTCARDS_NOTIFY>(with<C>([](C& c) { c.notityAfterShowLeftCards(); }));
    addModuleEvent<ET::DESKCARD_FORMATION_NOTIFY>(
        with<C>([](C& c, const DeskCardFormationArgs& a) { c.updateDeskCardFormation(a); }));
    addModuleEvent<ET::GAME_WIFI_SIGNALS_CHANGE_NOTIFY>(
        with<C>([](C& c, const WifiSignalArgs& a) { c.wifiSignalChangeNofify(a); }));
    addModuleEvent<ET::GAME_ACTION_LAST_TIME_UPDATE>(
        with<C>([](C& c, const ActionLastTimeArgs& a) { c.updateActionLastTime(a); }));
    addModuleEvent<ET::SET_BTN_EANBLE_WHEN_RISK>(
        with<C>([](C& c, const BtnEnableWhenRiskArgs& a) { c.setBtnEnableWhenRisk(a); }));
    addModuleEvent<ET::GAME_CHECK_MY_CARDS>(with<C>([](C& c) { c.CheckMyHandCards(); }));
    addModuleEvent<ET::RESET_REMARK_NAME>(with<C>([](C& c, const RemarkNameArgs& a) { c.resetRemarkName(a); }));
    addModuleEvent<ET::GAME_UPDATE_CARRY_INFO>(with<C>([](C& c) { c.updateCarryInfo(); }));
}

// ---- the seated-player lookup ----------------------------------------------------------------------------

std::optional<GameController::SeatedPlayer> GameController::getUserByCache(std::optional<std::int64_t> uin) const {
    // Joins the model's record with the view's seat widget. A result does not promise a widget:
    // the record can exist while the view has none for its seat, so callers test the widget too.
    auto v = view();
    auto d = desk();
    // The uin is tested for presence before it is read. A uin of -1 means nobody, which lets
    // callers pass a push's next_uin straight in.
    if (!v || !d || !uin || *uin == -1) return std::nullopt;
    auto rec = d->getUserByUin(uin);
    if (!rec) return std::nullopt;
    return SeatedPlayer{v->getUser(rec->seatid), rec};
}

// Call this after the model has taken the push and before the view is touched; processSitdownEvt,
// for example, updates the cache, checks, then seats the player. On false the caller must return.
// The leaveOut uin goes on to the checksum, and the exit push passes the leaver there.
bool GameController::checkFingerprint(const google::protobuf::Message& msg, int cmd,
                                      std::optional<std::int64_t> leaveOut) {
    auto d = desk();
    // Without a desk there is nothing to compare, so the push is not reported as a mismatch and no
    // refresh is asked for.
    if (!d) return true;
    if (d->judgeMD5Checksum(cmd, pb::getString(msg, "fingerprint"), leaveOut)) return true;
    logw("the model does not agree with push " + std::to_string(cmd) + "; the desk is asked for again", TAG);
    // Nothing is rolled back: the model keeps the push's changes until the refresh brings the
    // desk's state again.
    bus().dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    return false;
}

// ---- forwarding notices ------------------------------------------------------------------------------------

void GameController::hideMyTurnsBnt() {
    // Like the other forwarders below, this looks the view up at the time of the notice and does
    // nothing when there is none, since a notice can come before the first show or after removal.
    if (auto v = view()) v->hideMyTurnsBt();
}

void GameController::getInGroundHandler() {
    if (auto v = view()) v->removeGameCountDown();
}

void GameController::updateGameLeftTime(const DeskLeftTimeArgs& args) {
    // Only the seconds are handed on. The entry path stores remain_time with setRemainTime before
    // making the same call; this path does not.
    if (auto v = view()) v->updateGameLeftTime(args.seconds);
}

void GameController::updateActionLastTime(const ActionLastTimeArgs& args) {
    if (auto v = view()) v->updateActionLastTime(args);
}

void GameController::setBtnEnableWhenRisk(const BtnEnableWhenRiskArgs& args) {
    if (auto v = view()) v->setBtnEnabledWhenRisk(args.enabled);
}

void GameController::CheckMyHandCards() {
    // Runs the view's check for the hand cards alone; the entry and sit-down handlers use the same
    // call with the users' check. The string names the caller.
    if (auto v = view()) v->doUICheck({GC::CHECKUI_HANDCARDS}, "CheckMyHandCards");
}

void GameController::updateCarryInfo() {
    if (auto v = view()) v->updateCarryLbl();
}

void GameController::onPlayingVoice(const PlayingVoiceArgs& args) {
    if (auto v = view()) v->onPlayingVoice(args);
}

void GameController::processPlayingVoiceNofity(const ChatNoticeArgs& args) {
    if (auto v = view()) v->updateChatOrVoice(args);
}

void GameController::removeAllPlayingVoice() {
    if (auto v = view()) v->removeAllPlayingVoice();
}

void GameController::setVoiseCanBeUsed() {
    if (auto v = liveGameView()) v->setVoiseCanBeUsed();
}

void GameController::removeRecordInDesk() {
    if (auto v = view()) v->removeRecordInDesk();
}

void GameController::openProfitInDesk(const OpenProfitInDeskArgs&) {
    // Opening needs an attached view, while removeProfitInDesk accepts a detached one, so the
    // panel can still be taken away then.
    if (auto v = liveGameView()) v->openProfitInDesk();
}

void GameController::removeProfitInDesk() {
    if (auto v = view()) v->removeProfitInDesk();
}

void GameController::openFaceInDesk() {
    if (auto v = view()) v->openFaceInDesk();
}

void GameController::removeFaceInDesk() {
    if (auto v = view()) v->removeFaceInDesk();
}

void GameController::openChatInDesk(const OpenChatInDeskArgs& args) {
    if (auto v = view()) v->openChatInDesk(args);
}

void GameController::removeChatInDesk() {
    if (auto v = view()) v->removeChatInDesk();
}

// ---- the turn hand-off -----------------------------------------------------------------------------------

void GameController::changeButtonStatus(const ChangeButtonStatusArgs& args) {
    // Three outcomes: neither in the hand nor on turn, my buttons are hidden; in the hand on
    // another's turn, only the waiting buttons are updated; on my turn, the action buttons follow
    // unless a shortcut action is set.
    auto v = view();
    auto d = desk();
    // A notice without a uin leaves the buttons as they are.
    if (!v || !d || !args.uin) return;
    const bool myTurn = table::isMe(args.uin);
    auto mine = d->getUserByUin(table::myUin());
    const bool inHand = mine && mine->status == GC::USER_STATE_INGAME;
    // My turn is enough to go on even when my record is absent or not marked in the game, so
    // turn.u may be null past this point.
    if (!inHand && !myTurn) {
        hideMyTurnsBnt();
        return;
    }
    v->resetNotMyTurnsVisible();
    auto info = d->getPlayInfo();
    TurnButtonArgs turn;
    turn.minbet = info->min_bet.value_or(0);
    turn.maxbet = info->max_bet.value_or(0);
    turn.dftbet = info->dft_improve_bet.value_or(0);
    turn.u = mine;
    // The fallback is for an absent value, not for zero. With min_bet 20, an absent
    // max_round_chips_delt gives 20, but one that is present as 0 stays 0; with both absent the
    // result is 0.
    turn.differenceBet = info->max_round_chips_delt.value_or(info->min_bet.value_or(0));
    // An absent flag counts as 1, so adding a bet is ruled out only when the model says so.
    turn.canAddBet = info->can_add_chips.value_or(1);
    // Done for my turn as well, and before turn.args is filled, so the view gets no turn times or
    // round chips in this call.
    v->updateOtherButton(turn);
    if (!myTurn) return;
    // The sound comes before the shortcut test, so it is heard even when the action buttons are
    // then not shown.
    table::playEffect("NOTICE");
    // With a shortcut action set, the waiting buttons are not hidden and my action buttons are not
    // updated.
    if (d->getShortcutAction() > GC::SHORT_CUT_ACTION::NO_EFFECT) return;
    v->hideOtherTurnsButton();
    // The fields are filled by position: time, total time, the round's bet chips, then the round's
    // chips. Their order must match MyTurn's declaration.
    turn.args = TurnButtonArgs::MyTurn{args.time, args.totalTime, info->round_bet_chips.value_or(0),
                                       info->round_chips.value_or(0)};
    v->updateMyTurnsButton(turn);
}

}  // namespace rarov
