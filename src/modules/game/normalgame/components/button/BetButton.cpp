/*
 * Wraps one layout button of the action panel: it passes touches to the callbacks given to it,
 * writes the labels and runs the turn timer. The constructor looks up the labels, any of which may
 * be missing, and updateWithData must follow before a touch does anything. Two flows meet here:
 * touches go through onTouch, and frames of the ring go through tick to the time-out action.
 * Either can end with the panel hidden, so both are bound weakly and allow for changes made by the
 * code they call.
 */
#include "modules/game/normalgame/components/button/BetButton.h"

#include <cmath>

#include "common/Display.h"
#include "common/Util.h"
#include "eng/ui/Text.h"
#include "eng/ui/TextAtlas.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// A label may be a plain text or a digit-font widget, so both casts are tried; a null or other
// widget is left alone.
void setLabelText(const std::shared_ptr<eng::ui::Widget>& w, const std::string& s) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(w.get())) t->setString(s);
    if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(w.get())) a->setString(s);
}

std::string labelText(const std::shared_ptr<eng::ui::Widget>& w) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(w.get())) return t->getString();
    if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(w.get())) return a->getString();
    return "";
}

}  // namespace

std::optional<std::string> BetButton::typeText(int type) {
    switch (type) {
    case ONE_POT: return "bet_one_pot";
    case ONE_IN_THREE_POT: return "bet_one_in_three_pot";
    case ONE_IN_TWO_POT: return "bet_one_in_two_pot";
    case TWO_IN_THREE_POT: return "bet_two_in_three_pot";
    case TWO_BLIND: return "bet_two_blind";
    case THREE_BLIND: return "bet_three_blind";
    case FOUR_BLIND: return "bet_four_blind";
    case TWO_BET: return "bet_two_add";
    case THREE_BET: return "bet_three_add";
    default: return std::nullopt;
    }
}

BetButton::BetButton(std::shared_ptr<eng::ui::Widget> node) : _node(std::move(node)) {
    if (!_node) return;
    lbl_desc = eng::ui::findWidget(_node, "lbl_desc");
    lbl_num = eng::ui::findWidget(_node, "lbl_num");
    atlas_lbl_num = eng::ui::findWidget(_node, "atlas_lbl_num");
    atlas_lbl_num_dis = eng::ui::findWidget(_node, "atlas_lbl_num_dis");
    if (atlas_lbl_num_dis) atlas_lbl_num_dis->setVisible(false);
}

BetButton::~BetButton() {
    // The widget may outlive the wrapper in the scene for a moment: it must not tick for it.
    if (_node && handlerCountDown) Display::get().removeCountDown(_node.get(), handlerCountDown.get());
}

void BetButton::updateWithData(PointFn began, PointFn moved, PointFn ended, CancelFn cancel) {
    callBegan = std::move(began);
    callMoved = std::move(moved);
    callEnded = std::move(ended);
    callCancel = std::move(cancel);
    bolEnabled = true;
    if (!_node) return;
    _node->setTouchEnabled(true);
    _node->addTouchEventListener(_weak.bind([](BetButton& b, eng::ui::Widget* w, eng::ui::TouchEventType type) {
        if (w) b.onTouch(*w, type);
    }));
}

void BetButton::onTouch(eng::ui::Widget& w, eng::ui::TouchEventType type) {
    // Each callback may hide or rebuild the panel; the wrapper is asked again after it.
    auto alive = _weak.weak();
    switch (type) {
    case eng::ui::TouchEventType::Began:
        if (callBegan) callBegan(w, w.getTouchBeganPosition());
        break;
    case eng::ui::TouchEventType::Moved:
        if (callMoved) callMoved(w, w.getTouchMovePosition());
        break;
    case eng::ui::TouchEventType::Ended:
        // The button may be disabled in the middle of a press. Lifting the finger must not act
        // then, although began and moved are still passed on.
        if (!bolEnabled) return;
        if (callEnded) callEnded(w, w.getTouchEndPosition());
        if (alive) table::playEffect("BTN");
        break;
    case eng::ui::TouchEventType::Canceled:
        if (bolEnabled && callCancel) callCancel(w);
        break;
    }
}

void BetButton::updateWithTextRes(std::optional<int> type, std::optional<std::string> text) {
    if (type) {
        index = *type;
        if (auto key = typeText(*type)) setLabelText(lbl_desc, table::text(*key));
    }
    if (text) setLabelText(lbl_desc, *text);
}

void BetButton::updateWithNumber(std::int64_t amount, bool hideAtlas) {
    // All three labels get the text, so setBtnEnabled can swap the digit font for its disabled
    // twin without writing again.
    const std::string s = Util::getFormatNumber(amount);
    setLabelText(lbl_num, s);
    setLabelText(atlas_lbl_num, s);
    setLabelText(atlas_lbl_num_dis, s);
    number = amount;
    if (index == FILL_BET && atlas_lbl_num) atlas_lbl_num->setVisible(!hideAtlas);
}

void BetButton::setBtnEnabled(bool enabled, bool changeLook) {
    bolEnabled = enabled;
    if (!_node) return;
    _node->setBright(enabled);
    _node->setTouchEnabled(enabled);
    // Brightness and touch have switched by now in either case; changeLook adds the opacity and
    // the swap of the digit-font twins.
    if (!changeLook) return;
    const std::uint8_t opacity = enabled ? 255 : 128;
    if (auto* num = dynamic_cast<eng::ui::Text*>(lbl_num.get())) {
        if (enabled) num->setTextColor(eng::Color4B{255, 255, 255, 255});
        num->setOpacity(opacity);
    }
    if (lbl_desc) lbl_desc->setOpacity(opacity);
    if (atlas_lbl_num) atlas_lbl_num->setVisible(enabled);
    if (atlas_lbl_num_dis) atlas_lbl_num_dis->setVisible(!enabled);
}

std::string BetButton::desc() const { return labelText(lbl_desc); }
std::string BetButton::numText() const { return labelText(lbl_num); }

// ---- the turn timer ----------------------------------------------------------------------------------------

void BetButton::addCountDown(float defaultTime, float remaining, bool fold, std::function<void()> action) {
    if (!_node) return;
    // A ring already running is not taken off here; the caller ends it first with removeCountDown,
    // as GameMyBtn does.
    endCall = std::move(action);
    // The counter starts one below the whole seconds, so its first step comes about a second
    // later: 15 gives 14, and the first tick that sees less than 14 lowers it to 13.
    remainTime = static_cast<int>(remaining) - 1;
    _ended = false;
    CountDownOptions o;
    o.posx = _node->getContentSize().width / 2;
    o.posy = _node->getContentSize().height / 2 + kTimerRaise;
    o.zorder = kTimerZ;
    o.defaultTime = defaultTime;
    o.bolInner = true;
    o.bolInnerEx = true;
    o.isMy = true;
    o.bolText = true;
    o.notTextColor = true;
    o.fold = fold;
    o.opacity = 255;
    // No end callback: the tick goes on past the end, which is where the time-out runs.
    handlerCountDown = Display::get().addCountDown(
        _node.get(), remaining, 1, _weak.bind([](BetButton& b, float r, float) { b.tick(r); }), nullptr, o);
    // The ring hugs the button; the seconds keep their size.
    if (handlerCountDown)
        if (auto ring = handlerCountDown->getChildByTag(CountDownHolder::kInnerTag);
            ring && ring->getContentSize().height > 0)
            ring->setScale((_node->getContentSize().height - kRingInset) / ring->getContentSize().height);
}

void BetButton::tick(float r) {
    if (r > 0) {
        // The counter drops by at most one per tick, when the ring falls below it. From 9, a ring
        // at 8.98 makes it 8 and sounds the alarm; at 4.98 it becomes 4 silently; at 3.98, 2.98,
        // 1.98 and 0.98 the alarm sounds again.
        if (r < remainTime) {
            --remainTime;
            if (r <= 4 || remainTime == 8) alarm();
        }
        return;
    }
    _ended = true;
    if (endCall) {
        // A copy is run because the action may call removeCountDown, which clears endCall while
        // the action is still executing.
        auto action = endCall;
        action();
    }
}

void BetButton::alarm() {
    Runtime* rt = Runtime::peek();
    if (rt && rt->settings.SHOCK_SETTING && rt->host.platform) rt->host.platform->playVibrate(kAlarmVibrateMs);
    table::playEffect("G_ALARM");
}

bool BetButton::removeCountDown() {
    remainTime = 0;
    _ended = false;
    // False tells the caller that nothing was running, which GameMyBtn uses to lower my cards once
    // per timer.
    if (!handlerCountDown) return false;
    if (_node) Display::get().removeCountDown(_node.get(), handlerCountDown.get());
    handlerCountDown.reset();
    endCall = nullptr;
    return true;
}

void BetButton::resetRemainTime(double seconds) {
    if (!handlerCountDown) return;
    // Fractions are cut off: 20.7 gives 20, and the next step comes once the ring is below 20.
    // Clearing _ended keeps executeEndCall quiet until the ring runs out again.
    remainTime = static_cast<int>(std::trunc(seconds));
    _ended = false;
    handlerCountDown->resetRemainTime(seconds);
}

void BetButton::executeEndCall() {
    // tick sets _ended, so nothing happens here while time is left or after the timer is removed.
    if (!handlerCountDown || !_ended || !endCall) return;
    auto action = endCall;
    action();
}

}  // namespace rarov
