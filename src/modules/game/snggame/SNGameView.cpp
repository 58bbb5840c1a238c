// The sit-and-go view: its hooks on the ordinary table, auto play, and the result road.
#include "modules/game/snggame/SNGameView.h"

#include "cache/Cache.h"
#include "cache/desk/SNGDesk.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/HandTimeline.h"
#include "modules/game/normalgame/components/UserInviteBtn.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/snggame/components/AutoPlay.h"
#include "modules/game/snggame/components/MenuSNG.h"
#include "modules/game/snggame/vokcomponents/ProfitInDeskSNG.h"
#include "platform/Platform.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// Null when there is no desk or the desk is of another type, so callers test the result before
// use.
std::shared_ptr<cache::SNGDesk> sngDesk() { return std::dynamic_pointer_cast<cache::SNGDesk>(table::desk()); }

// The one place the key is built, so that reading and writing the mark agree; a desk without an id
// is keyed as 0.
MatchResultMarks::MatchKey resultKey(const cache::SNGDesk& desk) {
    return MatchResultMarks::sngKey(desk.getDeskId().value_or(0));
}

// Without a cache the answer is false, and the result then counts as not yet shown.
bool resultShown(const cache::SNGDesk& desk) {
    Runtime& rt = table::rt();
    return rt.cache && rt.cache->GlobalInfo.getMatchResultAlreadyShow(resultKey(desk));
}

void markResultShown(const cache::SNGDesk& desk) {
    Runtime& rt = table::rt();
    if (rt.cache) rt.cache->GlobalInfo.setMatchResultAlreadyShow(resultKey(desk), true);
}

}  // namespace

eng::ErrorOr<void> SNGameView::init() {
    // A failure in the ordinary view's init returns from here, before the shared text table is
    // changed.
    ENG_TRY_VOID(GameView::init());
    setName(TAG);
    // My stack always exceeds a contest's carry maximum of 0: the ordinary warning would be
    // wrong here. An ordinary view built later writes its own text back.
    Runtime& rt = table::rt();
    if (rt.gameTxt) rt.gameTxt->set("gameCheckChipToSetTxt", "");
    return {};
}

// The menu's callback holds the view weakly, so the menu does not keep the view alive.
std::shared_ptr<Menu> SNGameView::createMenu() {
    return Menu::create<MenuSNG>({eng::bindWeak(weakSelf(), [](GameView& v) { v.hideMenu(); })});
}

// ---- seats -------------------------------------------------------------------------------------------------

void SNGameView::initAutoPlay() {
    // A repeated call takes the earlier panel off the layer first; otherwise two panels would lie
    // over the seat.
    if (match_autoplay_panel) match_autoplay_panel->removeFromParent();
    match_autoplay_panel = AutoPlay::create();
    const auto& mine = myselfWidget();
    if (mine) {
        // The centre is an offset inside the seat widget, so it is added to the seat's position: a
        // seat at (400, 100) with a centre of (60, 50) puts the panel at (460, 150). The panel's
        // anchor is its middle, so it is centred on that point.
        const eng::Vec2 seat = mine->getPosition();
        const eng::Vec2 centre = mine->getOccupyLeaveCenterPos();
        match_autoplay_panel->setPosition(seat.x + centre.x, seat.y + centre.y);
    }
    // Starts hidden; setAutoPlayState shows it later.
    match_autoplay_panel->hide();
    if (const auto& layer = userLayer()) layer->addChild(match_autoplay_panel, kAutoPlayZ);
}

void SNGameView::userEnter(std::optional<std::int64_t> uin) {
    // The ordinary entry runs first, and the contest check then works on the table it leaves.
    // Other players' entries trigger no check.
    GameView::userEnter(uin);
    if (table::isMe(uin)) checkStatusByMyselfEnter();
}

void SNGameView::showSeatDownBtn() {
    auto d = table::desk();
    auto mine = d ? d->getUserByUin(table::myUin()) : nullptr;
    const int status = mine ? mine->status.value_or(0) : 0;
    const bool seated = mine && status > GC::USER_STATE_STAND && status <= GC::USER_STATE_OCCUPY_LEAVE;
    const auto& invite = inviteButton();
    if (seated) {
        updateInviteFriendBtn();
    } else if (invite) {
        invite->setVisible(false);
        invite->_index = -1;
    }
    const auto& me = myselfWidget();
    for (const auto& btn : seatButtons()) {
        // Index 1 is also taken when my own widget is visible. With me seated and the invite
        // button at index 3, a free place 3 gets no marker, while a free place 4 does.
        const int i = btn->index.value;
        auto widget = rightUser(btn->index);
        const bool taken = (i == 1 && me && me->isVisible()) || (widget && widget->isVisible());
        // A contest seats its players: a free place shows the empty-seat marker, never a button.
        const bool marker = !taken && !(seated && invite && invite->_index == i);
        if (marker) btn->updateSeatState(true);
        btn->setVisible(marker);
    }
}

void SNGameView::updateAutoPlayAndRank(const std::shared_ptr<User>& seat, const cache::DeskUserInfo& record) {
    if (seat) seat->updateAutoPlayAndRank(&record);
}

// ---- the table's features a contest has not ------------------------------------------------------------------

void SNGameView::initGameBeginBtn() {
    // A layout without this button is accepted. Touch is switched off along with visibility.
    if (auto button = layoutRefs().find("btn_begingame")) {
        button->setTouchEnabled(false);
        button->setVisible(false);
    }
}

void SNGameView::initLeftCardBtn() {
    // The ordinary setup still runs, so the button is prepared as usual and only then hidden.
    GameView::initLeftCardBtn();
    isShowLeftCardBtn(false);
}

void SNGameView::showLeftCardOnGameEnd() { isShowLeftCardBtn(false); }

std::shared_ptr<BaseDeskLayer> SNGameView::getProfitInDeskClass() { return ProfitInDeskSNG::make(); }

void SNGameView::riskBiling() {
    // No insurance pay-out nor pot division: the bets go in once their flights end, and the
    // hands turn up a second later.
    timeline().delayRunCb(getDelayCollectChipsLastTime(), eng::bindWeak(weakSelf(), [](GameView& v) {
                              // Both steps bind the view weakly, since it may be gone before
                              // either delay has passed. If the last flight ends after 0.5
                              // seconds, the chips are gathered then and the hands turn up at
                              // about 1.5 seconds.
                              HandTimeline::Collection gather;
                              gather.time = kShowHandsAfterCollect;
                              gather.cb = eng::bindWeak(v.weakSelf(), [](GameView& g) { g.showAndUpdateUser(); });
                              v.collectChipToDesk(gather);
                          }));
}

// ---- auto play -----------------------------------------------------------------------------------------------

bool SNGameView::shouldHideOperButton() const {
    auto d = sngDesk();
    return d && (d->getSelfAutoPlayState() || isNotMatchUserPlaying());
}

void SNGameView::hideAllOperator() {
    hideMyTurnsBt();
    hideOtherTurnsButton();
}

// Without my seat widget the panel is hidden whatever `on` says, and no turn is announced.
// Switching on shows the panel and clears the action buttons; switching off hides it and, unless
// quiet, sends the current turn out again.
void SNGameView::setAutoPlayState(bool on, bool quiet) {
    if (!match_autoplay_panel) return;
    if (!myselfWidget()) {
        match_autoplay_panel->hide();
        return;
    }
    if (on) {
        match_autoplay_panel->show();
        hideAllOperator();
        hideShowOperator(true);
        return;
    }
    match_autoplay_panel->hide();
    if (quiet) return;
    auto d = table::desk();
    if (!d) return;
    // My turn comes back to my panel with the time already used.
    ChangeButtonStatusArgs turn;
    turn.uin = d->getNextUin();
    turn.time = d->getPlayerOpPastTime().value_or(0);
    // A missing or zero total falls back to the desk's default time. With 4 seconds used of a
    // total of 15, the event carries time 4 and totalTime 15.
    const int total = d->getTotalCallTime().value_or(0);
    turn.totalTime = total > 0 ? total : d->getDefaultTime();
    table::bus().dispatch<ET::GAME_CHANGE_BUTTON_STATUS>(turn);
}

// A notice about me drives my panel and buttons, one about another player only the mark on that
// seat. The desk's own auto-play flag is not written here.
void SNGameView::matchAutoPlayNotify(std::optional<std::int64_t> uin) {
    if (table::isMe(uin)) {
        if (!myselfWidget()) logd("an auto-play notice for me without my seat", TAG);
        setAutoPlayState(true);
        return;
    }
    if (auto seat = getUserWidgetByUin(uin)) seat->updateAutoPlayMark(true);
}

void SNGameView::matchExitAutoPlayNotify(std::optional<std::int64_t> uin) {
    if (table::isMe(uin)) {
        if (!myselfWidget()) logd("an auto-play notice for me without my seat", TAG);
        setAutoPlayState(false);
        return;
    }
    if (auto seat = getUserWidgetByUin(uin)) seat->updateAutoPlayMark(false);
}

// ---- eliminations and the end of the contest ------------------------------------------------------------------

bool SNGameView::isNotMatchUserPlaying() const {
    // No desk or no record of me counts as not playing. A record without a status counts as
    // playing, because an empty optional never equals USER_STATE_LOSE.
    auto d = table::desk();
    auto me = d ? d->getUserByUin(table::myUin()) : nullptr;
    return !me || me->status == GC::USER_STATE_LOSE;
}

// Run on my own entry, so a player who returns after being eliminated, or after the contest ended,
// still gets the result. The waiting prompt is touched only while the contest goes on and the
// desk's status is 0.
void SNGameView::checkStatusByMyselfEnter() {
    auto d = sngDesk();
    if (!d) return;
    if (d->isMatchGameOver()) {
        checkMyFinalSettle(false);
        return;
    }
    checkMyRank(false);
    if (d->getStatus() == 0) showWaitStartGame(std::string());
}

// A finished contest takes the final check, a running one the elimination check.
void SNGameView::checkStatusByBillingOver() {
    auto d = sngDesk();
    if (!d) return;
    if (d->isMatchGameOver()) {
        checkMyFinalSettle(true);
    } else {
        checkMyRank(true);
        showWaitStartGame(std::string());
    }
    if (isNotMatchUserPlaying()) {
        // The model's flag is cleared before the view is updated, so whatever the view's change
        // sets off no longer reads auto play as on.
        d->setSelfAutoPlayState(false);
        setAutoPlayState(false);
    }
}

void SNGameView::checkMyFinalSettle(bool) {
    auto d = sngDesk();
    if (!d) return;
    const auto result = d->getMatchUserRankByUin(table::myUin());
    // The dialog needs an unused mark, a place above 0 and a record; anything else takes the
    // closing toast and exit notice. A player knocked out in place 5 saw the dialog through
    // checkMyRank, which set the mark, so the contest's end brings him the toast.
    if (!resultShown(*d) && result.rank > 0 && result.record) {
        showMatchSettle(result.rank);
    } else {
        handleAfterShowMyFinalSettle(result.rank, result.record);
    }
    // Set on both roads, so a later check at this desk does not open the dialog.
    markResultShown(*d);
}

// Acts only for a player who is out and has not seen his result.
void SNGameView::checkMyRank(bool) {
    auto d = sngDesk();
    if (!d || resultShown(*d) || !isNotMatchUserPlaying()) return;
    const auto result = d->getMatchUserRankByUin(table::myUin());
    // Returning here leaves the mark unset, so a later check can still show the result once the
    // place is known.
    if (result.rank <= 0 || !result.record) {
        logd("out of the contest without a place: no result dialog", TAG);
        return;
    }
    showMatchSettle(result.rank);
    markResultShown(*d);
}

// Opens the dialog by name through the bus; the top z-order is requested for it.
void SNGameView::showMatchSettle(int rank) {
    DialogOpenParams params;
    params.name = "sng_settle";
    params.data = SngSettleData{rank, true};
    params.zorder = GC::GAME_LAYER_DIALOG_ZORDER_TOP;
    table::bus().dispatch<ET::OPEN_VIEW_DIALOG>(params);
}

// A player with a place and a record leaves with USER_EXIT_REASON_CUSTOM_OVER and the round id as
// poker_id; all others leave with the normal reason. Missing desk values become GAME_TYPE_NONE and
// 0.
void SNGameView::handleAfterShowMyFinalSettle(int rank, const cache::MatchRankPtr& record) {
    table::toast(table::text("sng_gameover_normal"));
    auto d = table::desk();
    const int gameType = d ? d->getGameType().value_or(GC::GAME_TYPE_NONE) : GC::GAME_TYPE_NONE;
    nlohmann::json notice = {{"reason", GC::USER_EXIT_REASON_NORMAL}, {"game_type", gameType}};
    if (rank > 0 && record)
        notice = {{"reason", GC::USER_EXIT_REASON_CUSTOM_OVER},
                  {"poker_id", d ? d->getRoundId().value_or(0) : 0},
                  {"game_type", gameType}};
    // The notice is captured by value because it is sent after this method has returned. Runtime
    // and platform are looked up only when the delay ends, and without either one the notice is
    // dropped.
    delayRun(kFinalExitDelay, [notice] {
        Runtime* rt = Runtime::peek();
        if (Platform* host = rt ? rt->host.platform.get() : nullptr) host->notifyVokExit(notice);
    });
}

}  // namespace rarov
