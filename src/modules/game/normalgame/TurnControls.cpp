/*
 * Builds my action panel, the pre-select toggles and the time-extension control, and passes the
 * view's calls on to them. The panel and toggles are built by the first update that the view does
 * not suppress, while the time extension is built by initCallTime. A widget that could not be
 * built stays null, and the forwarding methods then skip it. The panel and toggles receive this
 * object when created, and the methods at the end give access to the board's card count, the info
 * panel and my seat. Whether the time extension shows is worked out again from the desk's records
 * and _isMyselfOperator.
 */
#include "modules/game/normalgame/TurnControls.h"

#include <algorithm>

#include "cache/desk/Desk.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/button/CallTime.h"
#include "modules/game/normalgame/components/button/GameMyBtn.h"
#include "modules/game/normalgame/components/button/GameOtherBtn.h"
#include "modules/game/normalgame/components/user/MySelfUser.h"
#include "modules/game/normalgame/components/user/usercomponents/UserChipHeap.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// A widget that cannot be built from its layout logs why; the table goes on without it.
template <class T>
std::unique_ptr<T> orNone(eng::ErrorOr<std::unique_ptr<T>> made) {
    if (made) return std::move(*made);
    loge(made.error().reason, TurnControls::TAG);
    return nullptr;
}

// The layout's widget `name`, with the layout added to the view at the panels' z.
std::shared_ptr<eng::ui::Widget> panelNode(GameView& view, const char* key, const char* name, const char* layerName,
                                           std::shared_ptr<eng::ui::Widget>& layer) {
    auto gui = table::loadLayout(key);
    if (!gui) {
        loge(gui.error().reason, TurnControls::TAG);
        return nullptr;
    }
    table::LayoutRefs refs(*gui, key);
    auto node = refs.find(name);
    // A missing widget is logged, but the layout is still added to the view and kept in the
    // caller's layer; the null node then goes on to the widget's create.
    if (!node) loge(refs.file() + ": no widget '" + name + "'", TurnControls::TAG);
    layer = *gui;
    layer->setName(layerName);
    view.addChild(layer, TurnControls::ZORDER_MY_BNT_LAYER);
    return node;
}

}  // namespace

TurnControls::TurnControls(GameView& view) : _view(view) {}
TurnControls::~TurnControls() = default;

// ---- the action panel and the pre-select toggles -----------------------------------------------------------

void TurnControls::initMyTurnsBt() {
    // The flag is set before the build, so a failed attempt is not repeated, and the layout not
    // added again, on every later update.
    if (_panelTried) return;
    _panelTried = true;
    auto node = panelNode(_view, "jsonGameOperate", "my_bnt_layer", "game_operate", _operateGui);
    _panel = orNone(GameMyBtn::create(node, *this));
}

void TurnControls::initOtherTurnsButton() {
    if (_togglesTried) return;
    _togglesTried = true;
    auto node = panelNode(_view, "jsonOtherOperate", "other_button", "other_operate", _otherGui);
    _toggles = orNone(GameOtherBtn::create(node, *this));
}

void TurnControls::updateMyTurnsButton(const TurnButtonArgs& args) {
    // Done before the check below, so my seat's money background is updated even when the buttons
    // are to stay hidden.
    if (const auto& mine = _view.myselfWidget()) mine->updateMoneyBgPos();
    if (_view.shouldHideOperButton()) return;
    initMyTurnsBt();
    if (_panel) _panel->updateMyTurnsButton(args);
}

void TurnControls::updateOtherButton(const TurnButtonArgs& args) {
    if (_view.shouldHideOperButton()) return;
    initOtherTurnsButton();
    if (_toggles) _toggles->updateOtherButton(args);
}

void TurnControls::hideMyTurnsBt() {
    // Independent of the panel, so the seat is reset even if the panel was never built.
    if (const auto& mine = _view.myselfWidget()) mine->resetMoneyBgPos();
    if (_panel) _panel->hideMyTurnsBt();
}

void TurnControls::hideOtherTurnsButton() {
    if (_toggles) _toggles->hideOtherTurnsButton();
}

void TurnControls::hideAddMoneyView() {
    if (_panel) _panel->hideAddMoneyView();
}

void TurnControls::setMyTurnsBtVisible(bool visible) {
    if (_panel) _panel->setVisible(visible);
}

void TurnControls::resetNotMyTurnsVisible() {
    if (_panel) _panel->setVisible(false);
    setDeskInfoVisible(true);
    if (const auto& mine = _view.myselfWidget()) {
        mine->setCardMovedEnabled(false);
        // The fold tip is reached through MySelfUser, hence the cast; if my widget is of another
        // type, only this step is skipped and the head is still shown again.
        if (auto* me = dynamic_cast<MySelfUser*>(mine.get()); me && me->lblFoldTip) me->lblFoldTip->setVisible(false);
        if (mine->_headImg) mine->_headImg->setVisible(true);
        if (mine->imgHeadBg) mine->imgHeadBg->setVisible(true);
    }
}

// Zero also stands for "no panel", so a caller cannot tell that from a countdown that has run out.
int TurnControls::getOperatorRemainTime() const { return _panel ? _panel->getRemainTime() : 0; }

void TurnControls::giveUpBtnexecuteEndCall() {
    if (_panel) _panel->giveUpBtnexecuteEndCall();
}

void TurnControls::resetRemainTime(double seconds) {
    if (_panel) _panel->resetRemainTime(seconds);
}

void TurnControls::resetSomeVariable() {
    _timeOrGiveUp = false;
    _isTip = false;
}

// ---- the time extension -------------------------------------------------------------------------------------

void TurnControls::initCallTime() {
    // There is no tried flag here, so a failed build is attempted again on the next call. The
    // diamond list is handed over only at creation, and is empty if there is no desk then.
    if (!_callTime) {
        auto desk = table::desk();
        _callTime = orNone(CallTime::create(_view.layoutRefs().find("pan_calltime"),
                                            desk ? desk->getCallTimeDiamondList() : std::vector<std::int64_t>{}));
    }
    setCallTimeVisible();
}

void TurnControls::setCallTimeVisible() {
    if (!_callTime) return;
    auto desk = table::desk();
    auto mine = desk ? desk->getUserByUin(table::myUin()) : nullptr;
    bool visible = mine && mine->status.value_or(0) >= GC::USER_STATE_READY && desk->getIsCallTime().value_or(0) >= 1 &&
                   _isMyselfOperator;
    if (visible) {
        auto info = desk->getPlayInfo();
        // The limit applies only while call_time_using is 1. With a list of 3 entries, a count of
        // 2 keeps the control visible and a count of 3 hides it; a missing count is taken as 0.
        if (info && info->call_time_using == 1)
            visible = info->call_time_count.value_or(0) < static_cast<int>(desk->getCallTimeDiamondList().size());
    }
    _callTime->setVisible(visible);
    if (auto panel = _view.layoutRefs().find("pan_calltime")) panel->setVisible(visible);
    _callTime->updateCallTimeCost();
}

void TurnControls::updateCallTimeStatus() {
    if (_callTime) setCallTimeVisible();
}

void TurnControls::updateCallTimeWithUsed(std::optional<std::int64_t> uin, double secondsLeft, int count) {
    // A time already past is raised to zero, so -2 reaches the countdowns as 0.
    secondsLeft = std::max(0.0, secondsLeft);
    auto desk = table::desk();
    if (table::isMe(uin) && desk) {
        // The count is stored in the play info because setCallTimeVisible reads it from there the
        // next time it decides.
        if (auto info = desk->getPlayInfo()) info->call_time_count = count;
        if (_callTime) {
            // Reaching the list's size hides the control at once; a lower count does not show it,
            // which is left to setCallTimeVisible.
            if (count >= static_cast<int>(desk->getCallTimeDiamondList().size())) _callTime->setVisible(false);
            _callTime->updateCallTimeCost();
            _callTime->setBtnCanTouch(true);
        }
        if (_panel) _panel->resetRemainTime(secondsLeft);
    }
    // From here on the steps run for any player's extension, not only mine. For my own, the panel
    // and my seat widget are thus both given the same seconds.
    _timeOrGiveUp = false;
    if (auto widget = _view.getUserWidgetByUin(uin)) widget->resetRemainTime(secondsLeft);
}

void TurnControls::setCallTimeCanTouch(bool canTouch) {
    if (_callTime) _callTime->setBtnCanTouch(canTouch);
}

// ---- ActionPanelHost -----------------------------------------------------------------------------------------

int TurnControls::getDeskCardNum() const { return _view.getDeskCardNum(); }

void TurnControls::setDeskInfoVisible(bool visible) {
    if (auto* info = _view.gameInfoPanel()) info->setVisible(visible);
}

bool TurnControls::hasMySeat() const { return _view.myselfWidget() != nullptr; }

std::int64_t TurnControls::myBetNumber() const {
    const auto& mine = _view.myselfWidget();
    // Without a seat my bet reads as 0; hasMySeat tells the two cases apart.
    return mine ? mine->getBetNumber() : 0;
}

void TurnControls::moveMyChipsTo(int mode, std::optional<eng::Vec2> world) {
    if (const auto& mine = _view.myselfWidget()) mine->moveChipToPosition(mode, world);
}

void TurnControls::pushUpMyself() {
    const auto& mine = _view.myselfWidget();
    if (!mine) return;
    mine->myChipHeap->pushUpMyself();
    mine->setCardListnerEnabled(true);
    mine->setCardMovedEnabled(true);
}

// Takes back the heap's push and the card moving, but leaves the card listener as pushUpMyself set
// it.
void TurnControls::pullDownMyself() {
    const auto& mine = _view.myselfWidget();
    if (!mine) return;
    if (mine->myChipHeap) mine->myChipHeap->pullDownMyself();
    mine->setCardMovedEnabled(false);
}

}  // namespace rarov
