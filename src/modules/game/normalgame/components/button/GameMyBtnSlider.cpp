// The raise slider of the action panel.
#include <algorithm>
#include <cmath>

#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "common/Util.h"
#include "eng/Label.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "framework/log/Log.h"
#include "modules/game/TableContext.h"
#include "modules/game/normalgame/components/button/GameMyBtn.h"

namespace rarov {

namespace {

// Turns finger positions and button taps into a percent of the raise range, and that percent into
// a whole-chip raise total. Each input ends in _setProgressBar, which stores the percent, asks
// betNumOf for the amount and redraws badge, bubble, fill and thumb. caculateIsShowDamping has to
// set the slopes for the turn before the amounts mean anything. showAddMoneyView then opens the
// slider at 0 or 100 %, _addBet swaps in the confirm button, and hideAddMoneyView puts the panel
// back.
constexpr std::string_view kSlider = "the raise slider";

void show(const std::shared_ptr<eng::ui::Widget>& w, bool visible) {
    if (w) w->setVisible(visible);
}

// Loading a texture can change the widget's size, so the laid-out size is saved and put back. A
// widget that is null or not an ImageView is left alone.
void picture(const std::shared_ptr<eng::ui::Widget>& w, const char* key) {
    if (auto* image = dynamic_cast<eng::ui::ImageView*>(w.get())) {
        const eng::Size keep = image->getContentSize();
        image->loadTexture(table::resPath(key));
        image->setContentSize(keep);
    }
}

// The label is a child of the plate, so it moves and hides with it. It starts empty and centred;
// fitPlate centres it again when the plate's width changes.
std::shared_ptr<eng::Label> plateLabel(const std::shared_ptr<eng::ui::Widget>& plate, eng::Color4B colour, float size) {
    if (!plate) return nullptr;
    auto label = eng::Label::createWithTTF("", table::resPath("label_ttf"), size);
    label->setTextColor(colour);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
    plate->addChild(label, 1);
    return label;
}

}  // namespace

eng::ErrorOr<void> GameMyBtn::initSlider() {
    table::LayoutRefs refs(_node, "jsonGameOperate");
    ENG_TRY(pan_add, refs.need("pan_add"));
    table::LayoutRefs inAdd(pan_add, "jsonGameOperate");
    ENG_TRY(bar_bg, inAdd.need("bar_bg"));
    ENG_TRY(bar_bg_2, inAdd.need("bar_bg_2"));
    ENG_TRY(pan_current_add, inAdd.need("pan_current_add"));
    ENG_TRY(auto thumb, inAdd.need("img_add_bg"));
    ENG_TRY(point_bar_start, inAdd.need("point_bar_start"));
    ENG_TRY(point_bar_end, inAdd.need("point_bar_end"));
    ENG_TRY(image_allin, inAdd.need("image_allin"));
    ENG_TRY(img_add_help_bg, refs.need("img_add_help_bg"));
    ENG_TRY(btn_help_add, refs.need("btn_help_add"));
    ENG_TRY(btn_help_reduce, refs.need("btn_help_reduce"));
    pan_add->setLocalZOrder(2);
    img_add_help_bg->setLocalZOrder(2);
    btn_help_add->setLocalZOrder(2);
    btn_help_reduce->setLocalZOrder(2);

    posyOffest = markY(true) - markY(false);
    // posyOffest divides the finger positions below, so a zero or negative track length has to
    // stop the setup here.
    if (posyOffest <= 0) return eng::fail("jsonGameOperate: the slider's end mark is not above its start mark");
    barHeight = bar_bg->getContentSize().height;
    // The untouched plate sizes are kept because fitPlate widens the plates later and needs the
    // original width as its minimum.
    helpBaseSize = img_add_help_bg->getContentSize();
    badgeBaseSize = image_allin->getContentSize();
    helpLabel = plateLabel(img_add_help_bg, {255, 209, 84, 255}, kSliderFontSize);
    allinLabel = plateLabel(image_allin, {255, 71, 71, 255}, kSliderFontSize);

    auto step = [this](double by) {
        return _weak.bind([by](GameMyBtn& p, eng::ui::Widget*) {
            // With all-in as the one possible raise the bar stays at 100 %, so the step buttons
            // must not move it.
            if (p.isAllInCoin) return;
            p._setProgressBar(std::clamp(p.proBarPercent + by, 0.0, 100.0));
            p.maskBegenY.reset();
        });
    };
    btn_help_add->setTouchEnabled(true);
    btn_help_add->addClickEventListener(step(1));
    btn_help_reduce->setTouchEnabled(true);
    btn_help_reduce->addClickEventListener(step(-1));

    hideAddMoneyView();

    img_add_bg = std::make_unique<BetButton>(thumb);
    img_add_bg->updateWithData(_weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2 at) {
        p.thumbLastY = at.y;
        p.showHelpBubble(true);
    }),
                               _weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2 at) {
                                   // The thumb moves by the finger's change since the last event,
                                   // so it does not jump to the finger when grabbed. The percent
                                   // is then read back from the clamped thumb, and keepThumb stops
                                   // _setProgressBar from placing it again.
                                   p.setThumbY(p.thumbY() + (at.y - p.thumbLastY));
                                   p.thumbLastY = at.y;
                                   p._setProgressBar((p.thumbY() - p.markY(false)) / p.posyOffest * 100, true);
                               }),
                               nullptr, nullptr);
    barButton = std::make_unique<BetButton>(bar_bg);
    auto fromTrack = [](GameMyBtn& p, eng::Vec2 world) {
        // The touch comes in world coordinates, so it is converted to pan_add's space before it is
        // held between the marks. A point halfway between them gives 50 %.
        const float y = std::clamp(p.pan_add->convertToNodeSpace(world).y, p.markY(false), p.markY(true));
        p._setProgressBar(std::min(100.0, (y - p.markY(false)) / p.posyOffest * 100.0));
    };
    barButton->updateWithData(
        nullptr, _weak.bind([](GameMyBtn& p, eng::ui::Widget&, eng::Vec2 at) { p.barLastPoint = at; }),
        _weak.bind([fromTrack](GameMyBtn& p, eng::ui::Widget&, eng::Vec2 at) { fromTrack(p, at); }),
        _weak.bind([fromTrack](GameMyBtn& p, eng::ui::Widget&) {
            if (!p.barLastPoint) return;
            fromTrack(p, *p.barLastPoint + eng::Vec2(0, kTrackCancelRaise));
        }));
    return {};
}

float GameMyBtn::markY(bool end) const { return (end ? point_bar_end : point_bar_start)->getPositionY(); }

// The thumb's height is the middle of pan_current_add, half its height above its position.
// setThumbY does the reverse, so the two must change together.
float GameMyBtn::thumbY() const {
    return pan_current_add->getPositionY() + pan_current_add->getContentSize().height / 2;
}

void GameMyBtn::setThumbY(float y) {
    y = std::clamp(y, markY(false), markY(true));
    pan_current_add->setPositionY(y - pan_current_add->getContentSize().height / 2);
}

void GameMyBtn::showHelpBubble(bool visible) { show(img_add_help_bg, visible); }

std::string GameMyBtn::helpText() const { return helpLabel ? helpLabel->getString() : ""; }
std::string GameMyBtn::badgeText() const { return allinLabel ? allinLabel->getString() : ""; }

// The width is measured against the base size, not the current one, so the plate shrinks again
// after a long amount. With a base width of 200, a label 180 wide gives 230 and one 100 wide gives
// 200.
void GameMyBtn::fitPlate(const std::shared_ptr<eng::ui::Widget>& plate, eng::Label* label, eng::Size base) {
    if (!plate || !label) return;
    const float wanted = label->getContentSize().width + kBadgePad;
    plate->setContentSize({std::max(wanted, base.width), base.height});
    label->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
}

// Sets the chips per percent that betNumOf multiplies by. With a minimum of 40, a cut at 400 and a
// total of 1000, the damped track gives 360 / 75 = 4.8 chips per percent up to 75 %, then 600 / 25
// = 24. Undamped it is 960 / 100 = 9.6 throughout.
void GameMyBtn::caculateIsShowDamping() {
    // My stack as this turn's panel took it.
    const std::int64_t S = myStack;
    isShowDamping = false;
    picture(bar_bg, "img_lagan_bet1");
    if (auto* image = dynamic_cast<eng::ui::ImageView*>(img_add_bg->node().get()))
        image->loadTexture(table::resPath("img_add_bet_bg_2"));
    if (S >= dampingDot) {
        isShowDamping = true;
        onePercentNum = static_cast<double>(chips::sub(dampingCutDot, minReasBetNum, kSlider)) / dampCutPrecent;
        dampingPercentNum =
            static_cast<double>(chips::sub(totalChips, dampingCutDot, kSlider)) / (100 - dampCutPrecent);
    } else {
        onePercentNum = static_cast<double>(chips::sub(totalChips, minReasBetNum, kSlider)) / 100;
    }
}

// With the damped figures 40, 400 and 1000, 33 % is 40 + 158.4 rounded up to 199, and 80 % is 400
// + 5 * 24 = 520. Both branches give 400 at 75 %, so the amount does not jump there.
std::int64_t GameMyBtn::betNumOf(double p) const {
    std::int64_t amount = 0;
    // Rounded up to a whole chip; a hair of float error does not add one.
    auto up = [](double v) { return chips::ceilOf(v - 1e-7, kSlider); };
    if (isShowDamping && p >= dampCutPrecent) {
        amount = chips::add(dampingCutDot, up((p - dampCutPrecent) * dampingPercentNum), kSlider);
    } else {
        amount = chips::add(minReasBetNum, up(p * onePercentNum), kSlider);
    }
    // Two pot bets below the minimum raise-to (a server's empty or negative pot) would run the
    // damped zone below it; no raise goes under the minimum.
    amount = std::max(amount, minReasBetNum);
    // The cap comes after the minimum, so a stack smaller than the minimum raise still yields the
    // stack. At 100 % the total is returned directly, whatever the rounding gave.
    if (amount > totalChips || p >= 100) amount = totalChips;
    return amount;
}

void GameMyBtn::showBarTop(bool top) {
    // Every drag move lands here; the picture only changes when the bar reaches or leaves the top.
    if (_barTopShown == top) return;
    _barTopShown = top;
    picture(bar_bg_2, top ? "img_lagan_bet3" : "img_lagan_bet2");
}

// Only the lower end is clamped in the stored percent; drawing uses the value capped at 100.
// keepThumb is for the thumb's own drag, where the thumb is already in place.
void GameMyBtn::_setProgressBar(double p, bool keepThumb) {
    p = std::max(0.0, p);
    proBarPercent = p;
    const std::string text = Util::getFormatNumber(betNumOf(p));
    const double drawn = std::min(p, 100.0);
    // Without topBarChipsAllin, even 100 % keeps the bubble and the plain bar.
    if (drawn >= 100 && topBarChipsAllin) {
        show(image_allin, true);
        if (allinLabel) allinLabel->setString(text);
        fitPlate(image_allin, allinLabel.get(), badgeBaseSize);
        showBarTop(true);
        showHelpBubble(false);
        show(allinMaskLayer, false);
    } else {
        show(image_allin, false);
        showBarTop(false);
        showHelpBubble(true);
        if (helpLabel) helpLabel->setString(text);
        fitPlate(img_add_help_bg, helpLabel.get(), helpBaseSize);
        show(allinMaskLayer, true);
    }
    // Held within the track, so a jump to the top fills it.
    const float height = std::min(SILER_ORIGIN_HEIGHT + static_cast<float>(drawn / 100) * posyOffest, barHeight);
    bar_bg_2->setContentSize({bar_bg_2->getContentSize().width, height});
    if (!keepThumb) setThumbY(markY(false) + static_cast<float>(drawn / 100) * posyOffest);
    // The bubble rides beside the thumb.
    if (img_add_help_bg && img_add_help_bg->getParent()) {
        // The bubble has a different parent from the thumb, so the height goes through world
        // coordinates. This has to follow setThumbY, or the bubble would trail one move behind.
        const eng::Vec2 world = pan_add->convertToWorldSpace({0, thumbY()});
        const float y = img_add_help_bg->getParent()->convertToNodeSpace(world).y;
        img_add_help_bg->setPositionY(std::max(y, kBubbleLowest));
    }
}

void GameMyBtn::showAddMoneyView() {
    // A minimum of 500 against a total of 300 leaves only all-in. allInHandler reads this flag, so
    // it is set first.
    isAllInCoin = minReasBetNum >= totalChips;
    allInHandler();
    show(m_panChild, false);
    show(pan_add, true);
    show(btn_help_add, true);
    show(btn_help_reduce, true);
    if (!_maskPictured) {
        _maskPictured = true;
        if (auto* layer = dynamic_cast<eng::ui::Layout*>(m_maskLayer->node().get())) {
            layer->setBackGroundImage(table::resPath("my_mask_layer"));
            layer->setBackGroundImageScale9Enabled(true);
        }
    }
    m_maskLayer->node()->setVisible(true);
    // The touch layer is shown but takes no touches until _addBet enables it.
    m_maskLayer->node()->setTouchEnabled(false);
    isHideMaskLayer = false;
}

void GameMyBtn::allInHandler() {
    // In the all-in case both thumb and track stop taking touches, which holds the bar at 100 %;
    // otherwise each opening starts from the minimum raise.
    img_add_bg->node()->setTouchEnabled(!isAllInCoin);
    bar_bg->setTouchEnabled(!isAllInCoin);
    _setProgressBar(isAllInCoin ? 100 : 0);
}

void GameMyBtn::hideAddMoneyView() {
    isHideMaskLayer = true;
    resetSureBtn(true, false);
    show(pan_add, false);
    show(allinMaskLayer, false);
    // initSlider also calls this during setup, so the touch layer is checked for null here.
    if (m_maskLayer) m_maskLayer->node()->setVisible(false);
    show(m_panChild, true);
    show(btn_help_add, false);
    show(btn_help_reduce, false);
    showHelpBubble(false);
}

void GameMyBtn::_addBet() {
    // A closed slider ignores the call, so the confirm button cannot appear without it.
    if (isHideMaskLayer) return;
    if (m_maskLayer->node()->isVisible()) {
        resetSureBtn(false, true);
        m_maskLayer->node()->setTouchEnabled(true);
    } else {
        resetSureBtn(true, false);
        m_maskLayer->node()->setTouchEnabled(false);
    }
}

// The percent is measured from addTouchBeganY and rounded up to a whole number: 240 px gives 50,
// 100 px gives 20.83 and so 21. A finger below the start stays at 0.
void GameMyBtn::_resetPrecentByTouch(float y) {
    const double p = std::ceil((y - addTouchBeganY) / HEIGHT_ADD_BET_BAR * 100 - 1e-7);
    _setProgressBar(std::clamp(p, 0.0, 100.0));
}

}  // namespace rarov
