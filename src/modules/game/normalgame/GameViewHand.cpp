// The table view's operations of a hand (its steps, my turn, the settlement) and of the room
// (desk information, the panels, the self-check, the chat), as the controller and the modes reach
// them; the work is the view's objects'.
#include <algorithm>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "framework/StackTrace.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/BoardAndPots.h"
#include "modules/game/normalgame/DeskInfoPanel.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/TableChat.h"
#include "modules/game/normalgame/TurnControls.h"
#include "modules/game/normalgame/ViewCheckTargets.h"
#include "modules/game/normalgame/components/CheckLeftCardToast.h"
#include "modules/game/normalgame/components/DeviceStatus.h"
#include "modules/game/normalgame/components/ForcusLight.h"
#include "modules/game/normalgame/components/GameUICheck.h"
#include "modules/game/normalgame/components/UserInviteBtn.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/normalgame/components/user/usercomponents/UserLightCards.h"
#include "modules/game/normalgame/vokcomponents/ProfitInDesk.h"
#include "net/Net.h"
#include "net/Pb.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// The wait before the insurance layer opens after an all-in street, longer when the bets' detail
// came and the bets fly first.
constexpr double kRiskLayerWait = 1.2;
constexpr double kRiskLayerWaitAfterDetail = 2;

}  // namespace

// ---- the hand's steps -------------------------------------------------------------------------------------

void GameView::delayRun(float seconds, std::function<void()> fn) {
    // An empty function is dropped here, so nothing is scheduled that could not be called.
    if (!fn) return;
    Util::targetDelayRun(this, seconds, std::move(fn));
}

// Delays that belong to the hand go through the timeline, while delayRun ties its work to the view
// itself.
void GameView::handDelayRun(double seconds, std::function<void()> fn) {
    _timeline->handDelayRun(seconds, std::move(fn));
}
int GameView::handNumber() const { return _timeline->handNumber(); }
eng::Node* GameView::getGameStartNode() { return _timeline->getGameStartNode(); }
void GameView::stopGameStartActionNode() { _timeline->stopGameStartActionNode(); }
void GameView::clearAllActionNode() { _timeline->clearAllActionNode(); }
void GameView::addTimerDelay(float seconds, const std::shared_ptr<User>& widget, std::function<void()> fn) {
    _timeline->addTimerDelay(seconds, widget, std::move(fn));
}
void GameView::clearTimerNode() { _timeline->clearTimerNode(); }
double GameView::getDelayCollectChipsLastTime() const { return _timeline->getDelayCollectChipsLastTime(); }
double GameView::getDelayPayChipsLastTime() const { return _timeline->getDelayPayChipsLastTime(); }
double GameView::getRiverDelay() const { return _timeline->getRiverDelay(); }
void GameView::setRiverDelay(double seconds) { _timeline->setRiverDelay(seconds); }
double GameView::giveDeskCard(const std::vector<int>& cards, std::function<void(int index)> callback,
                              std::optional<double> collectDelay) {
    return _timeline->giveDeskCard(cards, std::move(callback), collectDelay);
}
double GameView::giveUser2Card(bool noAnimation) { return _timeline->giveUser2Card(noAnimation); }
double GameView::collectChipToDesk() { return _timeline->collectChipToDesk(); }
// This form takes a record, whose callback lets a caller chain its next step to the collection, as
// popRiskAfterCollectChips does.
double GameView::collectChipToDesk(const Collection& record) { return _timeline->collectChipToDesk(record); }
bool GameView::checkShowDownStage() const { return _settlement->checkShowDownStage(); }
void GameView::setNotifyNoNeedBuyInsurance(bool on) { _settlement->setNotifyNoNeedBuyInsurance(on); }
bool GameView::isNotifyNoNeedBuyInsurance() const { return _settlement->isNotifyNoNeedBuyInsurance(); }

// Only "collect_chips" has a time kept for it; any other action name is ignored without a log
// line.
void GameView::setActionLastTime(const std::string& name, double lastTime) {
    if (name == "collect_chips") _timeline->setActionLastTime(lastTime);
}

// Shortens the stored time by minusTime where setActionLastTime replaces it, and likewise takes
// only "collect_chips".
void GameView::updateActionLastTime(const ActionLastTimeArgs& args) {
    if (args.name == "collect_chips") _timeline->reduceActionLastTime(args.minusTime);
}

// Brings the table from one hand to the next: the settlement and the desk model drop the old hand
// first, then pending work and the drawn table go, and only then are the seats redrawn from their
// records. Keep that order, or the redraw would work from the last hand's state.
void GameView::gameClearAll() {
    auto desk = table::desk();
    _settlement->newHand();
    // Without a desk the model part is skipped, but the view is still cleared.
    if (desk) {
        desk->setReverseShowCardsOrder(0);
        desk->setIsGameOverSettling(false);
        desk->clearShareCard();
        desk->clearMultiCards();
    }
    // Cancels a billing step still waiting on this view, so the last hand's settlement cannot
    // start on the new hand's table.
    Util::targetStopDelayRun(this, Settlement::BEGIN_BILL_ACTION_TAG);
    _timeline->newHand();
    hideForcusLight();
    // Comes before the loop, which puts the stacks of the new hand on the seats.
    clearTable();
    for (const auto& rec : placeableUsers()) {
        auto widget = getUser(rec->seatid);
        if (!widget) continue;
        widget->ready();
        widget->updateBaseInfo();
        // Chips already bet this round are put back, so a blind posted before the clearing stays
        // visible; a missing amount counts as 0 and draws nothing.
        if (rec->round_chips.value_or(0) > 0) widget->showStack(*rec->round_chips, rec->size_blind);
    }
}

bool GameView::checkMySelfHasCard() const {
    const auto& mine = myselfWidget();
    return !mine || mine->checkMyselfHasCard();
}

// Runs the step once the all-in street has been shown, and turns the players' cards in the same
// go. With the bets' detail it waits 2 seconds and hands the step to the chip collection as its
// callback; without it, it waits 1.2 seconds and calls the step directly.
void GameView::popRiskAfterCollectChips(std::function<void()> step, const std::vector<ShownHand>& players) {
    // Whether the bets' detail came is read at the call: it decides the wait and the collection.
    const bool detail = _timeline->isChipDetail();
    handDelayRun(detail ? kRiskLayerWaitAfterDetail : kRiskLayerWait,
                 eng::bindWeak(weakSelf(), [step = std::move(step), players, detail](GameView& v) {
                     // Uses the captured value, so a flag reset during the wait, as
                     // resetSomeVariable does, cannot pair the long wait with the direct call.
                     if (detail) {
                         Collection c;
                         c.callback = step;
                         v.collectChipToDesk(c);
                     } else if (step) {
                         step();
                     }
                     // Called as soon as the collection has been started or the step has run; it
                     // is not part of the collection's callback.
                     v.showAtChangAllCards(players);
                 }));
}

// Shows the given hands face down, with no card type and no darkening. Entries whose seat has no
// widget are skipped.
void GameView::showAtChangAllCards(const std::vector<ShownHand>& users) {
    for (const auto& entry : users) {
        auto widget = getUser(entry.seatid);
        if (!widget) continue;
        widget->removeStatus("other");
        ShowCardArgs show;
        show.isFaceDown = true;
        show.noCardType = true;
        show.nodark = true;
        // Card positions count from 1 in ShowCardArgs but from 0 in the vector, so a two-card hand
        // fills keys 1 and 2.
        for (std::size_t k = 0; k < entry.cards.size(); ++k) show.cards[static_cast<int>(k) + 1] = entry.cards[k];
        widget->showCard(show);
    }
}

void GameView::resetUsersStatus() {
    if (auto desk = table::desk()) desk->setUsersStatus(GC::USER_STATE_READY);
}

// Updates the name of my hand as board cards arrive. It needs my widget, a desk and a status of in
// game, all in or folded; anyone else is left alone.
void GameView::updateDeskCardFormation(int index) {
    auto desk = table::desk();
    const auto& mine = myselfWidget();
    if (!mine || !desk) return;
    auto me = desk->getUserByUin(table::myUin());
    // No record, or one without a status, is treated as status 0.
    const int status = me ? me->status.value_or(0) : 0;
    if (status != GC::USER_STATE_INGAME && status != GC::USER_STATE_ALLIN && status != GC::USER_STATE_GIVEUP) return;
    const int next = getDeskCardNum();
    // Splits older board cards from the newest one. If getDeskCardNum() gives 5, index 3 takes
    // this branch and index 4 the next one, while index 2 is neither and changes nothing.
    if (index >= 3 && index < next - 1) {
        mine->cards->showSelfCardTypeByKey(index);
    } else if (index >= next - 1) {
        // The newest card; with hands shown early the hand record's best hand stands in.
        if (desk->getReverseShowCardsOrder() == 1 && !desk->getSelfCardTypeByKey(index)) {
            // Used only when no type is stored for this index; if the hand record has no best hand
            // either, the label keeps what it shows.
            if (auto mc = desk->getPlayInfo()->max_cards_formation) mine->cards->updateMaxCardTypeByMc(mc);
        } else {
            mine->cards->showSelfCardTypeByKey(index);
        }
    }
}

void GameView::deskResetNtf() { logd("deskResetNtf", TAG); }

// Redraws from the model just the placeable user with this uin; the others are not touched.
void GameView::updateAthorityStatus(std::optional<std::int64_t> uin) {
    auto desk = table::desk();
    if (!desk) return;
    for (const auto& rec : placeableUsers())
        if (rec->uin == uin) updateUser(*rec);
}

// Handles a notice that a player holds, or asks to hold, a seat: first the message to the player,
// then the model, then the seat's widget, which is filled from the model. Fields are read as
// optional values, so one that was not sent can be told from a 0.
void GameView::notifyOccupySeat(const google::protobuf::Message& notice) {
    auto desk = table::desk();
    if (!desk) return;
    const auto action = pb::getInt(notice, "action");
    const auto uin = pb::getInt(notice, "op_uin");
    const auto reason = pb::getInt(notice, "reason");
    const auto occupyStatus = pb::getInt(notice, "occupy_status");
    logd("occupy notice, status " + std::to_string(pb::getInt(notice, "status").value_or(0)), TAG);
    if (action == 1) {
        std::string text;
        // The bounds keep the key to the three reasons handled here; reason 2 reads
        // "occupy_seat_suc_tip2". For other reasons the text stays empty.
        if (occupyStatus == GC::OCCUPY_STATUS::OCCUPY_ING && reason && *reason >= 0 && *reason <= 2)
            text = table::text("occupy_seat_suc_tip" + std::to_string(*reason));
        if (occupyStatus == GC::OCCUPY_STATUS::OCCUPY_APPLYING) text = table::text("occupy_seat_fail_tip");
        // For my own seat with reason 1 the supply dialog takes the place of the toast.
        if (table::isMe(uin) && reason == 1) {
            DialogOpenParams params;
            params.name = "supply";
            params.zorder = GC::GAME_LAYER_DIALOG_ZORDER_TOP;
            table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
        } else {
            table::toast(text);
        }
    }
    // Narrows to the int the record stores and keeps an absent value absent.
    auto toInt = [](std::optional<std::int64_t> v) {
        return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
    };
    if (auto rec = desk->getUserByUin(uin)) {
        // A field the notice leaves out keeps the model's value: a status lost here would leave
        // the fingerprint check without its text.
        if (auto status = toInt(pb::getInt(notice, "status"))) rec->status = status;
        if (auto time = toInt(pb::getInt(notice, "occupy_time"))) rec->occupy_time = time;
        // Stored only when sent, by the same rule as the two fields above.
        if (occupyStatus) rec->occupy_status = toInt(occupyStatus);
        const auto seat = pb::getInt(notice, "seat_id");
        // A notice without a seat id updates only the record, and the widget is not looked for.
        if (auto widget = seat ? getUser(SeatId(static_cast<int>(*seat))) : nullptr) {
            // Copied from the record and not from the notice, so a field left out of the notice
            // still reaches the widget with its kept value.
            widget->status = rec->status.value_or(0);
            widget->occupy_time = rec->occupy_time;
            widget->occupy_status = rec->occupy_status;
            widget->show();
            widget->hide();
        }
        updateUser(*rec);
    }
    // Done even when the model does not know the player, so the seat buttons follow each notice
    // that finds a desk.
    showSeatDownBtn();
}

void GameView::interactPhizAnimation(std::optional<std::int64_t> from, std::optional<std::int64_t> to, int id,
                                     const std::optional<std::string>& nick, const std::optional<std::string>& openid) {
    _chat->interactPhizAnimation(from, to, id, nick, openid);
}

// With the record panel open, the panel refreshes itself. With it closed, the current page is
// fetched into the cache ahead of time, provided the cache, desk and connection are there.
void GameView::updateRecordInDeskPageCounts() {
    if (const auto& panel = recordInDesk()) {
        panel->updatePageCounts();
        return;
    }
    Runtime& rt = table::rt();
    auto desk = table::desk();
    if (!rt.cache || !desk || !rt.gameNet) return;
    auto [type, index] = rt.cache->record.getCurSelTypeAndIndex();
    // With no page selected the page count serves as the index, which is the newest page: of 12
    // pages, page 12. A count of 0 means there is nothing to ask for.
    const std::int64_t page = index.value_or(rt.cache->record.getPageCountByType(type));
    // A page once had is not asked for again.
    if (page == 0 || rt.cache->record.getDataByIndex(page, type)) return;
    auto cmd = desk->getReqCmd(cache::DeskCmdKey::gameLastRecordCmd);
    if (!cmd) return;
    NetRequest req;
    req.cmd = *cmd;
    req.body = {{"hands_index", page}, {"hand_type", type}};
    // Type and page are captured by value, so the reply is stored under what was asked even if the
    // selection has changed since.
    req.callback = eng::bindWeak(weakSelf(), [type, page](GameView&, const NetReply& reply) {
        Runtime& r = table::rt();
        if (reply.ret != 0) {
            table::toast(table::errorText(reply.ret));
            return;
        }
        if (r.cache) r.cache->record.updateWithData(reply.model.get(), false, type, page);
    });
    rt.gameNet->send(std::move(req));
}

// ---- my turn ----------------------------------------------------------------------------------------------

ForcusLight& GameView::getForcusLight() {
    // Built on first use and kept, placed at the centre of the window. Callers that only want it
    // gone use hideForcusLight, which does not build one.
    if (!_forcusLight) {
        _forcusLight = std::make_unique<ForcusLight>();
        if (auto n = _forcusLight->node()) {
            n->setPosition(winSize.width / 2, winSize.height / 2);
            addChild(n, FORCUSLIGHT_Z);
        }
        _forcusLight->setRollTime(kFocusRollTime);
    }
    return *_forcusLight;
}

void GameView::hideForcusLight() {
    // Tests the member directly; going through getForcusLight would create the light just to hide
    // it.
    if (_forcusLight) _forcusLight->hide();
}

// Turns the light to a player's seat. The widget has to be attached to a parent, because its
// centre is the target.
void GameView::setForcusLightAngle(const std::shared_ptr<User>& widget) {
    if (!widget || !widget->node()->getParent()) return;
    auto desk = table::desk();
    const bool myTurn = widget == myselfWidget() && desk && table::isMe(desk->getNextUin());
    // The self-check runs only on my own turn, before the light moves. If it asks for a reload,
    // the turn is left to the reloaded table.
    if (myTurn && doUICheck({GC::CHECKUI_USERS, GC::CHECKUI_SHARE_CARDS, GC::CHECKUI_HANDCARDS, GC::CHECKUI_CHIPS},
                            "setForcusLightAngle"))
        return;
    const eng::Vec2 target = widget->getCenPos();
    getForcusLight().turnFocusToUser(target, true, false, eng::bindWeak(weakSelf(), [myTurn](GameView& v) {
                                         // On my own turn the light goes out again once this
                                         // callback runs; for other players it stays on their
                                         // seat.
                                         if (myTurn) v.hideForcusLight();
                                     }));
}

void GameView::updateMyTurnsButton(const TurnButtonArgs& args) { _turn->updateMyTurnsButton(args); }
void GameView::updateOtherButton(const TurnButtonArgs& args) { _turn->updateOtherButton(args); }
// The argument is accepted for the callers' sake and has no effect; the buttons are hidden either
// way.
void GameView::hideMyTurnsBt(bool) { _turn->hideMyTurnsBt(); }
void GameView::hideOtherTurnsButton() { _turn->hideOtherTurnsButton(); }
void GameView::hideAddMoneyView() { _turn->hideAddMoneyView(); }
void GameView::resetNotMyTurnsVisible() { _turn->resetNotMyTurnsVisible(); }
void GameView::setMyTurnsBtVisible(bool visible) { _turn->setMyTurnsBtVisible(visible); }
void GameView::pushUpMyself() { _turn->pushUpMyself(); }
void GameView::initCallTime() { _turn->initCallTime(); }
void GameView::setCallTimeVisible() { _turn->setCallTimeVisible(); }
// The argument is ignored here too; the turn controls take no value from the caller.
void GameView::updateCallTimeStatus(bool) { _turn->updateCallTimeStatus(); }
void GameView::updateCallTimeWithUsed(std::optional<std::int64_t> uin, double secondsLeft, int count) {
    _turn->updateCallTimeWithUsed(uin, secondsLeft, count);
}
int GameView::getOperatorRemainTime() const { return _turn->getOperatorRemainTime(); }
bool GameView::isMyselfOperator() const { return _turn->isMyselfOperator(); }
bool GameView::isOmahaView() const { return _turn->isOmahaView(); }
void GameView::setOmahaView(bool on) { _turn->setOmahaView(on); }

// Only my own widget carries these eyes, so for an onlooker this does nothing.
void GameView::resetShowCardBtn() {
    if (const auto& mine = myselfWidget()) mine->lightCardEyes->hideAllShowCardEye();
}

void GameView::setShowCardType(int type) {
    const auto& mine = myselfWidget();
    if (!mine) return;
    // My cards have to take touches for the eyes to be of use, so the listener is switched on
    // together with the type.
    mine->setCardListnerEnabled(true);
    mine->lightCardEyes->setShowCardType(type);
}

// Clears what the last turn left behind. With the chip detail flag down, the next
// popRiskAfterCollectChips takes the short wait unless new detail arrives.
void GameView::resetSomeVariable() {
    _turn->resetSomeVariable();
    _timeline->setChipDetail(false);
}

// ---- the end of a hand --------------------------------------------------------------------------------------

void GameView::processGameOver(const NetReply& result) { _settlement->processGameOver(result); }
void GameView::riskBiling() { _settlement->riskBiling(); }
double GameView::showCoinActions(std::optional<Step> step) { return _settlement->showCoinActions(step); }
void GameView::flyChipsAfterWinInsurance(const std::shared_ptr<User>& widget, std::int64_t gold) {
    _settlement->flyChipsAfterWinInsurance(widget, gold);
}
void GameView::showAndUpdateUser(double time) { _settlement->showAndUpdateUser(time); }
// Passed on to the settlement as its runs flag; the pots of such a hand go separately to the board
// centre through setTotalChipsDetailMulticard.
void GameView::setMultiCardGame(bool runs) { _settlement->setRuns(runs); }
void GameView::setTotalChipsDetailMulticard(std::vector<cache::ChipsDetailPtr> pots) {
    _centre->setTotalChipsDetailMulticard(std::move(pots));
}
std::optional<int> GameView::settledRun() const { return _settlement->settledRun(); }
void GameView::lightCards(const std::vector<int>& cards) { _settlement->lightCards(cards); }
void GameView::processBatchResult(const BatchResultArgs& args) { _settlement->processBatchResult(args); }
void GameView::showLeftCardOnGameEnd() { _settlement->showLeftCardOnGameEnd(); }
void GameView::userCheckLeftCards() { _settlement->userCheckLeftCards(); }
void GameView::afterShowLeftCards() { _settlement->afterShowLeftCards(); }

// The toasts exist only after initLeftCardBtn; a call before that shows nothing.
void GameView::showLeftCardToast(const std::string& txt) {
    if (_leftCardToasts) _leftCardToasts->showLeftCardToast(txt, std::nullopt);
}

void GameView::removeLeftCardToast() {
    if (_leftCardToasts) _leftCardToasts->removeLeftCardToast();
}

// ---- self-check ------------------------------------------------------------------------------------------

void GameView::initUICheck() { setUiCheck(std::make_unique<GameUICheck>(uiCheckTargets())); }

// Hands over the view's weak pointer, so the checker, which the view owns, does not keep the view
// alive in return.
std::shared_ptr<UiCheckTargets> GameView::uiCheckTargets() { return makeViewCheckTargets(weakSelf()); }

// Takes ownership and destroys the checker held before; passing null turns the check off, as
// doUICheck tests for it.
void GameView::setUiCheck(std::unique_ptr<GameUICheck> check) { _uiCheck = std::move(check); }

// Stops at the first fatal kind, so the order of the list decides which problem is found first.
// True means the caller should return at once, as setForcusLightAngle does; false covers a clean
// result, a check that is off and a checker that threw.
bool GameView::doUICheck(std::initializer_list<int> kinds, const std::string&) {
    if (!_uiCheckOn || !_uiCheck) return false;
    bool fatal = false;
    try {
        for (int kind : kinds) {
            if (_uiCheck->checkUI(kind)) {
                fatal = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        loge(std::string("the UI self-check failed: ") + e.what() + "\n" + thrownStackTrace().value_or(""), TAG);
        // An exception is logged with its stack trace but is not taken as a reason to reload the
        // table.
        return false;
    }
    if (!fatal) return false;
    // My hand missing from the model is reloaded once, by my seat as it deals; a second ask
    // would query the desk twice.
    if (!_uiCheck->needsReload()) {
        loge("my hand is missing from the desk model; my seat reloads the table", TAG);
        return true;
    }
    loge("can not repair  FORCE_REFRESH_GAME_EVENT", TAG);
    table::bus().dispatch<ET::FORCE_REFRESH_GAME_EVENT>();
    return true;
}

// ---- chat, voice, panels --------------------------------------------------------------------------------------

void GameView::updateChatRedDot(std::optional<std::int64_t> uin, bool reset) { _chat->updateChatRedDot(uin, reset); }
void GameView::updateChatOrVoice(const ChatNoticeArgs& item) { _chat->updateChatOrVoice(item); }
ChatOutDesk* GameView::chatStrip() const { return _chat->chatStrip(); }
void GameView::onReomveView() { _chat->remove(); }
void GameView::onPlayingVoice(const PlayingVoiceArgs& voice) { _chat->onPlayingVoice(voice); }
void GameView::removeAllPlayingVoice() { _chat->removeAllPlayingVoice(); }

// Locks the table's side controls while the insurance layer needs the player, and frees them
// afterwards. The menu and chat buttons are looked up by name, and a missing one is skipped.
void GameView::setBtnEnabledWhenRisk(bool enabled) {
    for (const char* name : {"bnt_menu", "bnt_chat_face", "bnt_chat_text"})
        if (auto w = refs().find(name)) w->setTouchEnabled(enabled);
    if (const auto& invite = inviteButton()) invite->setBtnEnabled(enabled);
    // A seat button in its seated look stays locked even when the others are freed.
    for (const auto& btn : seatButtons()) btn->setTouchEnabled(enabled && !btn->isSeatedLook());
    for (const auto& seat : rightUsers()) seat->setTouchEnabled(enabled);
}

void GameView::initDeskPool() {
    _btnRTRecord = refs().find("bnt_rt_record");
    // Stays hidden until updatePlayerProfitRank has looked at the desk's audit state.
    _btnRTRecord->setVisible(false);
    _btnRTRecord->addClickEventListener(
        [](eng::ui::Widget*) { table::bus().dispatch<ET::OPEN_VIEW_PROFIT_IN_DESK>(OpenProfitInDeskArgs{true}); });
}

// Call it after initDeskPool, which finds the button used here. An audited desk hides the button,
// and the rank label is hidden in either case.
void GameView::updatePlayerProfitRank() {
    _btnRTRecord->setVisible(!deskIsAudit());
    if (auto rank = refs().find("lbl_cur_rank")) rank->setVisible(false);
}

void GameView::setBottomBtnVisible() { updatePlayerProfitRank(); }

void GameView::handleAfterEnterDesk() {
    if (btnGoGameRecrod) btnGoGameRecrod->setVisible(!deskIsAudit());
}

// Gives null after logging the reason when the panel cannot be built, so the caller has to test
// the result.
std::shared_ptr<BaseDeskLayer> GameView::getProfitInDeskClass() {
    auto made = ProfitInDesk::create<ProfitInDesk>();
    if (!made) {
        loge("the statistics panel cannot be built: " + made.error().reason, TAG);
        return nullptr;
    }
    return *made;
}

void GameView::updateProfitData() {
    delayRun(0.05f, eng::bindWeak(weakSelf(), [](GameView& v) {
                 // profitInDesk() is asked when the delay has passed, so the update reaches the
                 // panel that is open at that moment, if there is one.
                 if (const auto& panel = v.profitInDesk()) panel->updateWithData({});
             }));
}

void GameView::initLeftCardBtn() {
    // The toasts get a weak pointer because the view owns them; a shared one would form a cycle
    // and keep the view from being freed.
    _leftCardToasts = std::make_unique<CheckLeftCardToast>(std::weak_ptr<eng::Node>(weakSelf()));
    _panelShowLeftCards = refs().find("panel_showleftcards");
    _panelShowLeftCards->setLocalZOrder(1000);
    isShowLeftCardBtn(false);
    auto button = refs().find("btn_leftcards");
    button->addClickEventListener(eng::bindWeak(weakSelf(), [](GameView& v, eng::ui::Widget*) {
        // The panel goes away on the tap itself, also when no command or connection is found
        // below, and no reply brings it back.
        v.isShowLeftCardBtn(false);
        auto desk = table::desk();
        auto cmd = desk ? desk->getReqCmd(cache::DeskCmdKey::showResetShareCardsCmd) : std::nullopt;
        Runtime& rt = table::rt();
        if (!cmd || !rt.gameNet) return;
        NetRequest req;
        req.cmd = *cmd;
        req.callback = [](const NetReply& reply) {
            // ERROR_CODE_1071 is kept quiet; the player sees a toast for any other code but 0.
            if (reply.ret != 0 && reply.ret != GC::NET_NOSHOW_ERROR_CODE::ERROR_CODE_1071)
                table::toast(table::errorText(reply.ret));
        };
        rt.gameNet->send(std::move(req));
    }));
}

void GameView::isShowLeftCardBtn(bool show) {
    if (_panelShowLeftCards) _panelShowLeftCards->setVisible(show);
}

// Without a runtime or cache the flag is dropped, which lets this be called while the runtime is
// not there.
void GameView::setGameReBackFlag(bool flag) {
    if (Runtime* rt = Runtime::peek(); rt && rt->cache) rt->cache->GlobalInfo.setGameReBackFlag(flag);
}

// Missing runtime or cache reads the same as a flag that was not set.
bool GameView::getGameReBackFlag() const {
    Runtime* rt = Runtime::peek();
    return rt && rt->cache && rt->cache->GlobalInfo.getGameReBackFlag();
}

// ---- desk information, start button, waiting prompt, room clock ------------------------------------------------

eng::ui::Widget* GameView::gameInfoPanel() const { return _deskInfo->gameInfoPanel(); }
void GameView::updateDeskTxtInfo() { _deskInfo->updateDeskTxtInfo(); }
void GameView::updateCarryLbl() { _deskInfo->updateCarryLbl(); }
void GameView::initGameBeginBtn() { _deskInfo->initGameBeginBtn(); }
void GameView::hideBtnBeign() { _deskInfo->hideBtnBeign(); }
void GameView::refreshGameBeginBtn() { _deskInfo->refreshGameBeginBtn(); }
void GameView::showWaitStartGame(std::optional<bool> flag) { _deskInfo->showWaitStartGame(flag); }
void GameView::hideWaitStartGame() { _deskInfo->hideWaitStartGame(); }
void GameView::updateGameLeftTime(std::int64_t seconds) { _deskInfo->updateGameLeftTime(seconds); }
void GameView::removeGameCountDown() { _deskInfo->removeGameCountDown(); }
void GameView::setGameCountDownTime(std::int64_t seconds) { _deskInfo->setGameCountDownTime(seconds); }
void GameView::stopGameCountDown() { _deskInfo->stopGameCountDown(); }
std::optional<std::int64_t> GameView::remainTime() const { return _deskInfo->remainTime(); }
void GameView::setRemainTime(std::optional<std::int64_t> seconds) { _deskInfo->setRemainTime(seconds); }

// Shows a ready text. Unlike the form with a flag, it takes nothing off the table and does not
// look at the desk; an empty text leaves the current prompt as it is.
void GameView::showWaitStartGame(const std::string& text) {
    if (text.empty()) return;
    table::bus().dispatch<ET::UPDATE_GAME_PROMPT_MID>(PromptMidArgs{text});
}

void GameView::initDeviceStatus(const std::string& name) {
    Runtime& rt = table::rt();
    // Comes before the layer lookup, so the platform is told even if the layer is absent and the
    // method ends early.
    if (rt.host.platform) rt.host.platform->setHeaderStatus({{"switch", 0}});
    auto layer = refs().find(name);
    if (!layer) return;
    // Keeps the bar at the same relative height on each screen: 1290 of 1334, so 2580 on a window
    // 2668 high.
    layer->setPositionY(1290 * winSize.height / 1334);
    // Replaces and destroys an earlier status bar, so a second call does not leave two of them
    // owned by the view.
    _deviceStatus = std::make_unique<DeviceStatus>(layer->self<eng::ui::Widget>());
    _deviceStatus->startDeviceStatusMonitor();
}

}  // namespace rarov
