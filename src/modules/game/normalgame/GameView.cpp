// The table view's construction, its class hooks, and the seats, places and markers as the
// controller and the modes reach them.
#include "modules/game/normalgame/GameView.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "modules/game/Menu.h"
#include "modules/game/normalgame/BoardAndPots.h"
#include "modules/game/normalgame/DealerMarkers.h"
#include "modules/game/normalgame/DeskInfoPanel.h"
#include "modules/game/normalgame/TableChat.h"
#include "modules/game/normalgame/TurnControls.h"
#include "modules/game/normalgame/components/ChatInDesk.h"
#include "modules/game/normalgame/components/CheckLeftCardToast.h"
#include "modules/game/normalgame/components/DeviceStatus.h"
#include "modules/game/normalgame/components/FaceInDesk.h"
#include "modules/game/normalgame/components/ForcusLight.h"
#include "modules/game/normalgame/components/GameUICheck.h"
#include "modules/game/normalgame/components/InteractPhizManager.h"
#include "modules/game/normalgame/components/MenuNormal.h"
#include "modules/game/normalgame/components/UserInviteBtn.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/normalgame/neighbours/ExpressionThrower.h"
#include "modules/game/normalgame/vokcomponents/RecordInDesk.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

// Constructor and destructor are defined here because the header only forward-declares most of the
// owned classes, and unique_ptr needs the complete type to destroy them.
GameView::GameView() = default;
GameView::~GameView() = default;

std::weak_ptr<GameView> GameView::weakSelf() { return self<GameView>(); }

// ---- construction ------------------------------------------------------------------------------------

eng::ErrorOr<void> GameView::init() {
    setName(TAG);
    // The ordinary table's too-many-chips text.
    Runtime& rt = table::rt();
    if (rt.gameTxt) rt.gameTxt->set("gameCheckChipToSetTxt", table::text("normalCheckChipToSetTxt"));

    // The objects first: the base's construction may already reach the view's operations.
    _seats = std::make_unique<SeatRing>(*this);
    _markers = std::make_unique<DealerMarkers>(*this);
    _centre = std::make_unique<BoardAndPots>(*this);
    _timeline = std::make_unique<HandTimeline>(*this);
    _settlement = std::make_unique<Settlement>(*this);
    _deskInfo = std::make_unique<DeskInfoPanel>(*this);
    _turn = std::make_unique<TurnControls>(*this);
    // The thrower comes from a virtual hook. Called from init it reaches a derived view's
    // override, which a call from the constructor would not.
    _chat = std::make_unique<TableChat>(*this, makeExpressionThrower());
    // What the parts of the build take goes to the log: the public part (the seat template in
    // it), then the table's own.
    const auto built = BuildClock::now();
    // From here a step that fails ends init with its error. The layout has to be loaded before the
    // widget names below can be checked against it.
    ENG_TRY_VOID(initPublicModule("gameViewJson"));
    // Checks in one place for widgets the table relies on, so a layout without one of them stops
    // the build here and not in the middle of a hand.
    ENG_TRY_VOID(refs().needAll({"panel_bg",           "game_info_panel",     "lbl_desk_creator",
                                 "lbl_desk_groupname", "lbl_desk_bigblind",   "img_blind_chips",
                                 "lbl_desk_time",      "lbl_desk_invitecode", "lbl_desk_riskopen",
                                 "lbl_desk_stage",     "lbl_desk_level",      "lbl_carry_min",
                                 "lbl_carry_max",      "panel_cardkuang",     "lbl_desk_pool_chip",
                                 "pan_calltime",       "btn_begingame",       "bnt_rt_record",
                                 "img_rt_record",      "lbl_cur_rank",        "panel_showleftcards",
                                 "img_RedDot",         "lbl_count",           "img_more",
                                 "pan_voice",          "pan_item_chat_1",     "pan_item_chat_2",
                                 "pan_item_chat_3"}));
    // This span lies inside the one started at "built", so the time logged for initPublicModule
    // includes the seat template and must not be added to it.
    const auto seatTemplate = BuildClock::now();
    ENG_TRY_VOID(_seats->init(USER_LIST_Z));
    logBuildTime("the seat template", seatTemplate);
    ENG_TRY_VOID(_deskInfo->init());
    // A hook that does nothing in this class; a mode's view can replace it.
    changeLoGo();
    _chat->init();
    logBuildTime("initPublicModule", built);
    _deskInfo->initCountDownNode();
    // A second clock, started after the public part, so that the two logged times do not overlap.
    const auto own = BuildClock::now();
    _markers->init();
    initDeskPool();
    initLeftCardBtn();
    ENG_TRY_VOID(_centre->init());
    logBuildTime("init", own);
    logd("the table view is built", TAG);
    return {};
}

// A mode's view overrides this to animate thrown expressions in another way; the chat object takes
// ownership of the result.
std::unique_ptr<ExpressionThrower> GameView::makeExpressionThrower() { return std::make_unique<InteractPhizManager>(); }

// A failed build is logged and answered with null, so whoever asks for the panel has to allow for
// having none.
std::shared_ptr<BaseDeskLayer> GameView::getChatInDeskClass() {
    auto made = ChatInDesk::create();
    if (!made) {
        loge("the chat panel cannot be built: " + made.error().reason, TAG);
        return nullptr;
    }
    return *made;
}

// Fails in the same way as the chat panel: a log line and null.
std::shared_ptr<BaseDeskLayer> GameView::getFaceInDeskClass() {
    auto made = FaceInDesk::create();
    if (!made) {
        loge("the emoji picker cannot be built: " + made.error().reason, TAG);
        return nullptr;
    }
    return *made;
}

// The callback is bound to a weak reference, so the menu does not keep the view alive and closing
// it after the view is gone does nothing.
std::shared_ptr<Menu> GameView::createMenu() {
    return Menu::create<MenuNormal>({eng::bindWeak(weakSelf(), [](GameView& v) { v.hideMenu(); })});
}

// Null after a failed build, with the reason in the log.
std::shared_ptr<BaseDeskLayer> GameView::getRecordInDeskClass() {
    auto made = RecordInDesk::create<RecordInDesk>();
    if (!made) {
        loge(made.error().reason, TAG);
        return nullptr;
    }
    return *made;
}

// Makes the widget for an ordinary seat from a node and the ring's user file. An error is passed
// on to the caller, unlike the panels above, which turn it into null.
eng::ErrorOr<std::shared_ptr<User>> GameView::getGameUserClass(std::shared_ptr<eng::ui::Widget> node, SeatPlace index,
                                                               int hashIndex, int total) {
    ENG_TRY(auto seat, User::create<User>({std::move(node), index, hashIndex, total, _seats->userFile()}));
    return std::static_pointer_cast<User>(seat);
}

// Takes the same inputs but builds a MySelfUser, handed back as the base type. Code that needs my
// own seat's extras casts it back, as the insurance adapter's localHand does, so an override has
// to keep to that type.
eng::ErrorOr<std::shared_ptr<User>> GameView::getMyselfUserClass(std::shared_ptr<eng::ui::Widget> node, SeatPlace index,
                                                                 int hashIndex, int total) {
    ENG_TRY(auto seat, User::create<MySelfUser>({std::move(node), index, hashIndex, total, _seats->userFile()}));
    return std::static_pointer_cast<User>(seat);
}

// ---- seats and places --------------------------------------------------------------------------------------

std::vector<GameView::SeatSpot> GameView::seatSpots(int n, eng::Size win, eng::Size seat) {
    return SeatRing::seatSpots(n, win, seat);
}

// Needs the ring made by init. The seats are built first, so a mode's auto-play hook already finds
// them in place.
void GameView::initUser() {
    _seats->build();
    initAutoPlay();
    updateChatRedDot(std::nullopt, true);
}

// The view keeps no copy of the seat state. These calls go straight to the ring, so seat ids,
// places and widgets have a single owner.
std::optional<SeatPlace> GameView::getUserIndex(std::optional<SeatId> seat) const { return _seats->getUserIndex(seat); }
std::optional<SeatId> GameView::getRightIndex(SeatPlace place) const { return _seats->getRightIndex(place); }
void GameView::updateMeIndex() { _seats->updateMeIndex(); }
std::optional<SeatId> GameView::getMeIndex() const { return _seats->getMeIndex(); }
std::vector<std::shared_ptr<cache::DeskUserInfo>> GameView::placeableUsers() const { return _seats->placeableUsers(); }
std::shared_ptr<User> GameView::getUser(std::optional<SeatId> seat) const { return _seats->getUser(seat); }
std::shared_ptr<User> GameView::getUserWidgetByUin(std::optional<std::int64_t> uin, bool all) const {
    return _seats->getUserWidgetByUin(uin, all);
}
void GameView::updateUser(const cache::DeskUserInfo& rec) { _seats->updateUser(rec); }
void GameView::updateInviteFriendBtn() { _seats->updateInviteFriendBtn(); }
void GameView::rollSeat() { _seats->rollSeat(); }
// The answer matters to userStandUp, which places the seats itself when this returns false.
bool GameView::stopRollSeat() { return _seats->stopRollSeat(); }
bool GameView::isRollingSeat() const { return _seats->isRollingSeat(); }
void GameView::updatePlayersTag() { _seats->updatePlayersTag(); }
void GameView::showSeatDownBtn() { _seats->showSeatButtons(); }
float GameView::updateDealer() { return _markers->updateDealer(); }
void GameView::updateAndVisibleSAndBWidget(bool show, bool repositionOnly) {
    _markers->updateAndVisibleSAndBWidget(show, repositionOnly);
}

// My own change moves the whole table, because the ring is laid out with me at the bottom; a
// change of another player only touches that player's seat and the sit-down buttons.
void GameView::update(std::optional<std::int64_t> uin) {
    if (table::isMe(uin)) {
        adjustByMyselfStand();
        return;
    }
    _seats->update(uin);
    showSeatDownBtn();
}

void GameView::adjustByMyselfStand() {
    _seats->placeWithMeAtBottom();
    updateDealer();
    updateAndVisibleSAndBWidget(false, true);
    updateDeskTxtInfo();
    showSeatDownBtn();
    // The light is turned again towards the player whose turn is next, as that seat may now be at
    // another place.
    if (auto desk = table::desk()) setForcusLightAngle(getUserWidgetByUin(desk->getNextUin()));
}

void GameView::adjustByMyselfSitDown() { _seats->adjustByMyselfSitDown(); }

// For another player this is a plain seat update. My own entry rebuilds the table from the model:
// the old table is cleared, then come the board, the pot, the seats and the chips.
void GameView::userEnter(std::optional<std::int64_t> uin) {
    if (!table::isMe(uin)) {
        update(uin);
        return;
    }
    auto desk = table::desk();
    clearTable();
    initDeskCard();
    setTotalChips();
    // The pot label was set just above and is taken away again when no hand is really running.
    if (desk && !desk->getIsGamingRealy()) removeTotalChips();
    update(uin);
    if (desk && desk->getTotalChips() > 0) chipHeaps().updateChipHeap(desk->getEnterTotal(), {});
    // Made after the seats and chips are up to date, so the self-check has a finished table to
    // compare.
    initUICheck();
    showMaxCardsGroup(myselfWidget());
}

// Sitting down myself turns the ring by rollSeat, where entering places the seats by update.
void GameView::sitDown(std::optional<std::int64_t> uin) {
    if (!table::isMe(uin)) {
        update(uin);
        return;
    }
    auto desk = table::desk();
    rollSeat();
    updateCallTimeStatus();
    // While a finished hand is still settling the heap is left alone, so its chips are not wiped
    // during the pay-out; otherwise it restarts at zero.
    if (desk && !desk->isGameOverAndDelaySettling()) {
        chipHeaps().clear();
        chipHeaps().updateChipHeap(0, {});
    }
    if (desk && desk->getIsGamingRealy()) table::toast(table::text("tip_new_desc_1"));
}

// The pot is refreshed even when the seat has no widget; everything after that needs one.
void GameView::userStandUp(std::optional<SeatId> seat) {
    auto desk = table::desk();
    setTotalChips();
    auto widget = getUser(seat);
    if (!widget) return;
    // The seat's bet is sent to the pot before the widget is hidden below, since the flight starts
    // from that seat.
    _timeline->userChipToDesk(widget, kStandUpChipsFlight, {}, true, false);
    // My own seat: the place is remembered for a later sit-down.
    if (widget == myselfWidget()) {
        // Stored as a place on the table, not as a seat id; checkChipToSetDown reads it and then
        // clears it.
        if (desk) desk->setSelectedToSetDown(widget->index);
        for (const auto& w : rightUsers())
            if (!w->isVisible()) {
                w->show();
                w->hide();
            }
        if (const auto& mine = myselfWidget()) mine->hide();
    }
    widget->hide();
    showSeatDownBtn();
    // True means the check forced a refresh of the table, so the remaining steps, the sound among
    // them, are dropped and do not work on seats that are being replaced.
    if (doUICheck({GC::CHECKUI_USERS}, "userStandUp")) return;
    // The model names me as the one who acted, so my controls are taken down before the seats are
    // placed again.
    if (desk && table::isMe(desk->getOpUin())) {
        hideMyTurnsBt();
        hideOtherTurnsButton();
        hideAddMoneyView();
        // Placing is needed here only when stopRollSeat reports false.
        if (!stopRollSeat()) adjustByMyselfStand();
        resetShowCardBtn();
        updateCallTimeStatus();
    }
    // The dealer stood up: the button moves on.
    if (desk && desk->getOpUin() && desk->getOpUin() == desk->getDealer()) updateDealer();
    table::playEffect("OUT");
}

// The uin given decides only about my call-time display. The player who leaves is taken from the
// model's acting user, so the model has to be updated before this is called.
void GameView::userExit(std::optional<std::int64_t> uin) {
    auto desk = table::desk();
    setTotalChips();
    if (table::isMe(uin)) updateCallTimeStatus();
    auto opUser = desk ? desk->getOpUser() : nullptr;
    // Searches all the desk's users by uin. A null here also covers a missing desk, which is why
    // desk is used below without another check.
    auto rec = desk && opUser ? desk->getUserWithUinInAll(opUser->uin) : nullptr;
    if (!rec) {
        loge("not userData", TAG);
        return;
    }
    auto widget = getUser(rec->seatid);
    if (!widget) {
        loge("not userWidget", TAG);
        return;
    }
    // The chips leave before the seat is hidden, as when a player stands up.
    _timeline->userChipToDesk(widget, kStandUpChipsFlight, {}, true, false);
    widget->hide();
    showSeatDownBtn();
    // The record is removed only now because its seat id was needed to find the widget.
    desk->removeExitUser(rec->uin);
    // The answer is not used, as only the sound is left to play.
    doUICheck({GC::CHECKUI_USERS}, "userExit");
    table::playEffect("OUT");
}

// Another player's give-up changes nothing here; mine may change whether the call-time control
// applies.
void GameView::userGiveUp(std::optional<std::int64_t> uin) {
    if (table::isMe(uin)) updateCallTimeStatus();
}

// Ends a sit-down in one of two ways: straight back to the remembered place, or through the buy-in
// dialog.
void GameView::checkChipToSetDown(std::optional<std::int64_t> chips, std::optional<SeatId> seat) {
    auto desk = table::desk();
    if (!desk) return;
    const auto selected = desk->getSelectedToSetDown();
    // The stake itself is enough: with a stake of 2000, 2000 chips and a remembered place sit down
    // at once, while 1999, an unknown amount or no remembered place opens the dialog.
    if (chips && *chips >= table::sitStake(*desk) && selected) {
        UserReturnIndexArgs args;
        args.index = SeatPlace(*selected);
        // The event carries 0 and not the amount just checked; the seat is the one chosen when the
        // place was tapped.
        args.chips = 0;
        args.seat = seat;
        table::bus().dispatch<ET::GAME_USER_RETURN_INDEX>(args);
    } else {
        // The first buy-in of the room decides which dialog opens, with 0 standing in when the
        // list is empty.
        const auto buyins = desk->getRoomBuyinList();
        DialogOpenParams params;
        params.name = table::buyInDialogFor(buyins.empty() ? 0 : static_cast<double>(buyins.front()));
        params.data = SeatDialogData{selected ? std::optional<SeatPlace>(SeatPlace(*selected)) : std::nullopt};
        params.zorder = GC::GAME_LAYER_DIALOG_ZORDER_TOP;
        table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
    }
    // Cleared on both roads, after the place was copied into the event or dialog data, so an old
    // choice cannot steer a later sit-down.
    desk->setSelectedToSetDown(std::nullopt);
}

// ---- the board and the pot -----------------------------------------------------------------------------------

void GameView::initDeskCard() { _centre->initDeskCard(); }
// From here to the pot label the board object does the work and owns what is handed out.
void GameView::clearTable() { _centre->clearTable(); }
int GameView::getDeskCardNum() const { return _centre->getDeskCardNum(); }
int GameView::getDeskCardsFanPaiIndex() const { return _centre->getDeskCardsFanPaiIndex(); }
void GameView::setTotalChips(std::optional<std::int64_t> amount) { _centre->setTotalChips(amount); }
void GameView::removeTotalChips() { _centre->removeTotalChips(); }
// Only empties the heaps; sitDown follows the same clear with an update to 0.
void GameView::resetChipHeap() { chipHeaps().clear(); }
void GameView::setPanelCardKuangVisible(bool visible) { _centre->setPanelCardKuangVisible(visible); }
// A plain pointer into the board object: callers must not delete it or keep it beyond the view's
// life.
DeskCards* GameView::deskCards() const { return _centre->deskCards(); }
GameChipHeaps& GameView::chipHeaps() const { return _centre->chipHeaps(); }
TotalChipsLabel* GameView::potLabel() const { return _centre->potLabel(); }

// ---- what the seats, tests and the controller read ------------------------------------------------------------

int GameView::getSeatLimit() const { return _seats->getSeatLimit(); }
// The list is returned by reference to the ring's own, so a loop over it must not trigger a
// rebuild of the seats; take a copy when that can happen.
const std::vector<std::shared_ptr<User>>& GameView::rightUsers() const { return _seats->rightUsers(); }
std::shared_ptr<User> GameView::rightUser(SeatPlace place) const { return _seats->rightUser(place); }
const std::shared_ptr<User>& GameView::myInitselfWidget() const { return _seats->myInitselfWidget(); }
// userStandUp compares a widget with this one to tell whether the seat is mine.
const std::shared_ptr<User>& GameView::myselfWidget() const { return _seats->myselfWidget(); }
const std::map<SeatId, std::shared_ptr<User>>& GameView::users() const { return _seats->users(); }
const std::vector<std::shared_ptr<UserSeatBtn>>& GameView::seatButtons() const { return _seats->seatButtons(); }
std::shared_ptr<UserSeatBtn> GameView::seatButton(SeatPlace place) const { return _seats->seatButton(place); }
const std::shared_ptr<UserInviteBtn>& GameView::inviteButton() const { return _seats->inviteButton(); }
const std::shared_ptr<Dealer>& GameView::dealerWidget() const { return _markers->dealerWidget(); }
int GameView::getOldDealerIndex() const { return _markers->getOldDealerIndex(); }
// Owned by the desk information panel, so use the pointer at once and ask again later instead of
// storing it.
BtnGameBegin* GameView::gameBeginButton() const { return _deskInfo->gameBeginButton(); }
GameCountDownNode* GameView::countDown() const { return _deskInfo->countDown(); }
const std::vector<GameView::SeatSpot>& GameView::places() const { return _seats->places(); }
const std::shared_ptr<eng::Node>& GameView::userLayer() const { return _seats->userLayer(); }

}  // namespace rarov
