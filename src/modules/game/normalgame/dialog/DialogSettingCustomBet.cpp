// The quick-raise editor of the settings dialog: four slots, the grid of nine options, the custom
// slider and its number entry.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "cache/Cache.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/Layout.h"
#include "eng/ui/Text.h"
#include "eng/ui/TextField.h"
#include "framework/Functions.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/dialog/DialogLooks.h"
#include "modules/game/normalgame/dialog/DialogSetting.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;
namespace V = GC::CUSTOM_ADD_BET_VALUE;

namespace {

// The grid is three by three, and its last cell opens the slider instead of storing a value, so
// the option list is read for the cells before it.
constexpr int kCells = 9;
constexpr int kSliderCell = 9;
constexpr float kCellFont = 26;
constexpr float kEditFont = 24;
constexpr float kEditRise = 3;

// Null while there is no runtime or no cache. Callers test it on each use, so a tap then changes
// no slot and the dialog stays usable.
cache::GlobalInfo* liveGlobalInfo() {
    Runtime* rt = Runtime::peek();
    return rt && rt->cache ? &rt->cache->GlobalInfo : nullptr;
}

const GameTxt* liveTxt() {
    Runtime* rt = Runtime::peek();
    return rt && rt->gameTxt ? rt->gameTxt.get() : nullptr;
}

// A slot left at the default shows the default name for its position, so slot 1 reads names[0]. A
// slot with a choice shows the text made from its stored value, not from its real value. Without
// the store or the texts the label is empty.
std::string slotLabelOf(int slot) {
    cache::GlobalInfo* g = liveGlobalInfo();
    const GameTxt* txt = liveTxt();
    if (!g || !txt) return {};
    if (g->getRealCustomAddBetByIndex(slot) == V::DEFAULT) {
        const auto names = Util::getDefaultCustomAddBetNameList(*txt);
        return slot >= 1 && slot <= static_cast<int>(names.size()) ? names[slot - 1] : std::string();
    }
    return Util::getCustomBetStringByValue(*txt, g->getCustomAddBetByIndex(slot));
}

// A share in hundredths brought to a whole one: .50 and below go down, .51 and above up.
int wholePercent(double percent) {
    int whole = static_cast<int>(std::floor(percent));
    // The 1e-6 makes up for binary fractions: a share of .51 may be held as .50999..., which would
    // otherwise floor to 50 hundredths and go down. Digits past the hundredths are cut before the
    // test, so 80.509 counts as 80.50 and gives 80, while 80.51 gives 81.
    const double hundredths = std::floor((percent - whole) * 100 + 1e-6) / 100;
    if (hundredths > 0.50) ++whole;
    return whole;
}

}  // namespace

// The three panels must be found before showPanel runs, as it uses each one without a null check.
// A missing panel, slot or slider part fails the whole setup, while a slot without its index label
// is accepted.
eng::ErrorOr<void> DialogSetting::initCustomBet() {
    const auto r = refs();
    ENG_TRY(panel_custom_tip, r.need("panel_custom_tip"));
    ENG_TRY(panel_bets_list, r.need("panel_bets_list"));
    ENG_TRY(panel_custom_slider, r.need("panel_custom_slider"));
    for (int i = 1; i <= add_bet_num; ++i) {
        ENG_TRY(add_bet[i - 1], r.need("add_bet_" + std::to_string(i)));
        if (auto index = eng::ui::findWidget<eng::ui::Text>(add_bet[i - 1], "add_bet_index"))
            index->setString(std::to_string(i));
        showSlotLabel(i);
        add_bet[i - 1]->setTouchEnabled(true);
        using D = DialogSetting;
        addButtonEvent(add_bet[i - 1].get(), bindSelf<D>([i](D& d, eng::ui::Widget*) { d.selectSlot(i); }));
    }
    // No slot is selected yet, so the tip stands in place of the grid until selectSlot runs.
    showPanel("panel_custom_tip");
    addCustomHander();
    ENG_TRY_VOID(delayTimeSlider());
    initTextField();
    return {};
}

// These buttons are optional: one that the layout lacks is left out and the setup goes on.
void DialogSetting::addCustomHander() {
    const auto r = refs();
    using D = DialogSetting;
    if (auto w = r.find("btn_reset"))
        addButtonEvent(w.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.resetSlots(); }));
    if (auto w = r.find("btn_slider_comfirm"))
        addButtonEvent(w.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.confirmSlider(); }));
    if (auto w = r.find("btn_slider_cancel"))
        addButtonEvent(w.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.cancelSlider(); }));
}

std::string DialogSetting::visiblePanel() const {
    for (const auto& p : {panel_custom_tip, panel_bets_list, panel_custom_slider})
        if (p && p->isVisible()) return p->getName();
    return {};
}

// Exactly the panel with this name stays visible. A name that matches none of them would hide all
// three.
void DialogSetting::showPanel(const std::string& name) {
    for (const auto& p : {panel_custom_tip, panel_bets_list, panel_custom_slider}) p->setVisible(p->getName() == name);
}

void DialogSetting::showSlotLabel(int slot) {
    if (auto t = eng::ui::findWidget<eng::ui::Text>(add_bet[slot - 1], "add_bet_txt")) t->setString(slotLabelOf(slot));
}

// The value must be given in its real form, since that is what the store returns here: a fraction
// such as 0.75, not the percent text 75. The slot's own value is no clash, so choosing it again is
// allowed. Without a store nothing counts as taken.
bool DialogSetting::takenByOther(int slot, const std::string& realValue) const {
    cache::GlobalInfo* g = liveGlobalInfo();
    if (!g) return false;
    for (int i = 1; i <= add_bet_num; ++i)
        if (i != slot && g->getRealCustomAddBetByIndex(i) == realValue) return true;
    return false;
}

// The slot stays the target of every later choice, from the grid or the slider, until another is
// tapped. A number outside 1 to 4 is dropped before it can become that target.
void DialogSetting::selectSlot(int slot) {
    if (slot < 1 || slot > add_bet_num) return;
    cur_selected_index = slot;
    initSelectBetList();
    showPanel("panel_bets_list");
    // All four slots are repainted, not just the tapped one, so that the slot selected before
    // loses its highlight.
    for (int i = 1; i <= add_bet_num; ++i) {
        const bool selected = i == slot;
        if (auto b = std::dynamic_pointer_cast<eng::ui::Button>(add_bet[i - 1]))
            b->loadTextureNormal(widgets::resPath(selected ? "btn_raise_selected" : "btn_raise_normal"));
        if (auto t = eng::ui::findWidget(add_bet[i - 1], "add_bet_index"))
            t->setColor(selected ? widgets::color("addBetSelectedColor_DialogSetting", {77, 169, 255})
                                 : widgets::color("addBetNormalColor_DialogSetting", {106, 150, 188}));
        if (auto t = eng::ui::findWidget(add_bet[i - 1], "add_bet_txt"))
            t->setColor(selected ? widgets::color("pureWhiteColor", looks::kWhite)
                                 : widgets::color("btn_not_selected_color", {135, 198, 228}));
    }
}

void DialogSetting::initSelectBetList() {
    // The cells are built on the first slot tap and kept. The flag is set only once the model cell
    // is found, so a failed attempt is tried again on the next tap instead of leaving duplicates.
    if (_gridBuilt) return;
    auto model = eng::ui::findWidget(panel_bets_list, "btn_custom_bet");
    if (!model) return;
    _gridBuilt = true;
    // The model only lends its size, label place and label colour to the cells made below.
    model->setVisible(false);
    auto modelLabel = eng::ui::findWidget<eng::ui::Text>(model, "lbl_bet_name");
    const eng::Size cell = model->getContentSize();
    const eng::Size panel = panel_bets_list->getContentSize();
    const GameTxt* txt = liveTxt();
    const std::string font = widgets::resPath("font1");
    for (int n = 1; n <= kCells; ++n) {
        const int col = (n - 1) % 3;
        const int row = (n - 1) / 3;
        auto area = eng::ui::Layout::create();
        area->setName("bet_cell_" + std::to_string(n));
        area->setContentSize(cell);
        area->setAnchorPoint({0.5f, 0.5f});
        // Cells are centred in equal thirds of the panel, and rows count down from the top because
        // y grows upwards. Cell 6 has column 2 and row 1: in a panel of 300 by 150 its centre is x
        // = 300 * 2.5 / 3 = 250 and y = 150 - 150 * 1.5 / 3 = 75.
        area->setPosition(panel.width * (col + 0.5f) / 3, panel.height - panel.height * (row + 0.5f) / 3);
        area->setTouchEnabled(true);
        area->setBackGroundImageScale9Enabled(true);
        area->setBackGroundImage(widgets::resPath("btn_raise_normal"));
        auto label = eng::ui::Text::create(txt ? Util::get_bet_panel_layout_name_list(*txt, n) : "", font, kCellFont);
        label->setName("lbl_bet_name");
        label->setPosition(modelLabel ? modelLabel->getPosition() : eng::Vec2{cell.width / 2, cell.height / 2});
        if (modelLabel) label->setColor(modelLabel->getColor());
        area->addChild(label);
        panel_bets_list->addChild(area, 2);
        using D = DialogSetting;
        addButtonEvent(area.get(), bindSelf<D>([n](D& d, eng::ui::Widget*) { d.chooseOption(n); }));
    }
}

// Needs a selected slot. A grid value is checked against the other slots, stored at once and read
// back for the label, and the grid stays open for another choice.
void DialogSetting::chooseOption(int cell) {
    if (cur_selected_index < 1) return;
    if (cell == kSliderCell) {
        showPanel("panel_custom_slider");
        const double span = _sliderMax - _sliderMin;
        // Forgetting the last shown percent forces the label to be written again, even when the
        // slider opens on the same number as before.
        _shownPercent.reset();
        // Turns the starting fraction into a knob place. With a range of 50 to 200 percent, 0.8
        // gives (0.8 - 0.5) / 1.5 = 0.2. A range of one value has no span to divide by and uses
        // place 0.
        selectToPercentDelay(span > 0 ? (kSliderStart - _sliderMin) / span : 0);
        return;
    }
    const auto values = Util::get_bet_panel_layout_value_list();
    if (cell < 1 || cell > static_cast<int>(values.size())) return;
    const std::string& value = values[cell - 1];
    if (takenByOther(cur_selected_index, value)) {
        table::toast(table::text("custom_bet_same_vale_tip"));
        return;
    }
    if (cache::GlobalInfo* g = liveGlobalInfo()) g->setCustomAddBet(cur_selected_index, value, false);
    showSlotLabel(cur_selected_index);
}

// Goes round the check for equal values, as every slot returns to its own default. The label is
// read from the store, so it must follow the write. The selected slot and the visible panel stay
// as they are.
void DialogSetting::resetSlots() {
    cache::GlobalInfo* g = liveGlobalInfo();
    for (int i = 1; i <= add_bet_num; ++i) {
        if (g) g->setCustomAddBet(i, std::string(V::DEFAULT), false);
        showSlotLabel(i);
    }
}

// ---- the custom slider ---------------------------------------------------------------------------------

eng::ErrorOr<void> DialogSetting::delayTimeSlider() {
    auto start = eng::ui::findWidget(panel_custom_slider, "point_slider_start");
    auto end = eng::ui::findWidget(panel_custom_slider, "point_slider_end");
    btn_slider = eng::ui::findWidget(panel_custom_slider, "btn_slider");
    panel_touch = eng::ui::findWidget(panel_custom_slider, "panel_touch");
    lbl_rate = eng::ui::findWidget<eng::ui::Text>(panel_custom_slider, "lbl_rate");
    // All five are required here because later methods use the knob and the value label without
    // checking them.
    if (!start || !end || !btn_slider || !panel_touch || !lbl_rate)
        return eng::fail(refs().file() + ": the custom slider lacks its track, knob or value label");
    // The limits are whole percents; dividing by 100.0 keeps the fraction that integer division
    // would drop.
    _sliderMin = GC::CUSTOM_ADD_BET_VALUE_MIN / 100.0;
    _sliderMax = GC::CUSTOM_ADD_BET_VALUE_MAX / 100.0;
    _trackStart = start->getPositionX();
    _trackEnd = end->getPositionX();

    using D = DialogSetting;
    panel_touch->setTouchEnabled(true);
    addButtonEvent(panel_touch.get(), bindSelf<D>([](D& d, eng::ui::Widget* w) {
                       // Either span being zero leaves no place to work out, so the tap is ignored
                       // instead of dividing by zero.
                       if (d._sliderMax == d._sliderMin || d._trackEnd == d._trackStart) return;
                       const float x = w->convertToNodeSpace(w->getTouchEndPosition()).x;
                       d.selectToPercentDelay((x - d._trackStart) / (d._trackEnd - d._trackStart));
                   }));
    btn_slider->setTouchEnabled(true);
    btn_slider->addTouchEventListener(bindSelf<D>([](D& d, eng::ui::Widget* w, eng::ui::TouchEventType type) {
        const float span = d._trackEnd - d._trackStart;
        // Touches come in world coordinates, while the knob's x is measured in its parent's space.
        // They must share one space before they are subtracted.
        auto local = [&](eng::Vec2 world) {
            const eng::Node* parent = d.btn_slider->getParent();
            return parent ? parent->convertToNodeSpace(world).x : world.x;
        };
        switch (type) {
        case eng::ui::TouchEventType::Began:
            // Both the knob and the finger are remembered, so the knob moves by the finger's
            // travel and does not jump under it. With the knob at 100, a press at 104 and a move
            // to 124, the knob goes to 120; on a track from 20 to 220 that is place 0.5.
            d._pressKnobX = d.btn_slider->getPositionX();
            d._pressTouchX = local(w->getTouchBeganPosition());
            break;
        case eng::ui::TouchEventType::Moved:
            if (span != 0)
                d.selectToPercentDelay(
                    (d._pressKnobX + local(w->getTouchMovePosition()) - d._pressTouchX - d._trackStart) / span);
            break;
        case eng::ui::TouchEventType::Ended:
        case eng::ui::TouchEventType::Canceled: d.selectToPercentDelay(d.m_delaypercent); break;
        }
    }));
    return {};
}

// Example with a range of 50 to 200 percent: place 0.337 gives 0.5 + 0.337 * 1.5 = 1.0055, which
// is 100.55 percent and becomes 1.01. The clamp keeps the rounded value inside the range.
double DialogSetting::caculateDelayPercent(double p) const {
    const double value = _sliderMin + p * (_sliderMax - _sliderMin);
    return std::clamp(wholePercent(value * 100) / 100.0, _sliderMin, _sliderMax);
}

// Taps, drags, typed numbers and the opening position all pass through here, which keeps place,
// value, label and knob in step. The place is clamped first, so callers may pass one beyond the
// track. The value must be set before the label, which reads it. The knob keeps the exact place
// and does not snap to whole percents.
void DialogSetting::selectToPercentDelay(double p) {
    p = std::clamp(p, 0.0, 1.0);
    m_delaypercent = p;
    chipDelaySelected = caculateDelayPercent(p);
    setDelayLabelValue();
    btn_slider->setPositionX(_trackStart + static_cast<float>(p) * (_trackEnd - _trackStart));
}

// Skips the write while the whole percent is unchanged, as happens often during a drag. Force is
// for when other text may have replaced the label though the value has not moved.
void DialogSetting::setDelayLabelValue(bool force) {
    // Rounding matters: 0.57 * 100 can come out just under 57, and a plain cast would show 56.
    const int percent = static_cast<int>(std::lround(chipDelaySelected * 100));
    if (!force && _shownPercent == percent) return;
    _shownPercent = percent;
    lbl_rate->setString(std::to_string(percent) + table::text("custom_bet_input_foramt"));
}

void DialogSetting::confirmSlider() {
    // Done first, so the grid returns also when the value is refused below.
    showPanel("panel_bets_list");
    if (cur_selected_index < 1) return;
    // Two forms of one value: the percent is what gets stored, the fraction is what is compared
    // with other slots. At 0.75 the slot receives 75 and the check looks for 0.75.
    std::string percentText = Util::numberText(std::round(chipDelaySelected * 100));
    std::string fractionText = Util::numberText(chipDelaySelected);
    // Half takes the grid option's own value in both forms, so it is stored just as if that option
    // had been tapped.
    if (fractionText == V::ONE_OF_TWO) percentText = fractionText = V::ONE_OF_TWO;
    if (takenByOther(cur_selected_index, fractionText)) {
        table::toast(table::text("custom_bet_same_vale_tip"));
        return;
    }
    if (cache::GlobalInfo* g = liveGlobalInfo()) g->setCustomAddBet(cur_selected_index, percentText, false);
    showSlotLabel(cur_selected_index);
}

// The slot was not written while sliding, so nothing needs undoing. The slider starts again from
// its opening value next time.
void DialogSetting::cancelSlider() { showPanel("panel_bets_list"); }

// ---- the number entry ----------------------------------------------------------------------------------

void DialogSetting::initTextField() {
    tf_rate = eng::ui::findWidget(panel_custom_slider, "tf_rate");
    if (tf_rate) tf_rate->setVisible(false);
    using D = DialogSetting;
    // The edit box appears only after the delay, so until then _rateBox is null and its users must
    // check it. The placeholder is tested again at that time, since its parent may be gone.
    performWithDelay(this, bindSelf<D>([](D& d) {
                         if (!d.tf_rate || !d.tf_rate->getParent()) return;
                         auto box = eng::ui::TextField::create("", widgets::resPath("font1"), kEditFont);
                         box->setName("edit_rate");
                         box->ignoreContentAdaptWithSize(false);
                         const eng::Size s = d.tf_rate->getContentSize();
                         box->setContentSize({s.width * 1.1f, s.height});
                         box->setAnchorPoint(d.tf_rate->getAnchorPoint());
                         box->setPosition(d.tf_rate->getPositionX(), d.tf_rate->getPositionY() + kEditRise);
                         const eng::Color3B c = widgets::color("editNameFontColor_DialogSetting", {255, 180, 0});
                         box->setTextColor({c.r, c.g, c.b, 255});
                         box->setMaxLengthEnabled(true);
                         box->setMaxLength(kEditMaxLength);
                         box->setTouchEnabled(true);
                         // The dialog holds the box, so a strong pointer in the box's listener
                         // would make a cycle and keep both alive.
                         std::weak_ptr<D> weak = std::static_pointer_cast<D>(d.shared_from_this());
                         box->addEventListener(
                             eng::bindWeak(weak, [](D& dd, eng::ui::TextField* tf, eng::ui::TextFieldEventType type) {
                                 if (type == eng::ui::TextFieldEventType::InsertText ||
                                     type == eng::ui::TextFieldEventType::DeleteBackward)
                                     dd.onEditChanged(tf->getString());
                                 else if (type == eng::ui::TextFieldEventType::Return)
                                     dd.onEditReturn(tf->getString());
                             }));
                         d.tf_rate->getParent()->addChild(box, d.tf_rate->getLocalZOrder() + 1);
                         d._rateBox = box;
                     }),
                     kEditBoxDelay);
    // The host's keyboard reports its text through one function, for sending and for hiding.
    _hooksHeld = looks::holdHostKeyboard(bindSelf<D>([](D& d, const std::string& text) { d.onHostText(text); }));
}

// Only warns and restores the label; the number is not applied until the return event.
void DialogSetting::onEditChanged(const std::string& text) {
    if (Util::checkCustomInputString(text)) return;
    table::toast(table::text("custom_bet_input_tip"));
    setDelayLabelValue(true);
}

// A valid number in range moves the slider but stores nothing: confirmSlider still has to run. Bad
// text and numbers out of range each get their own toast and leave the slider where it was. The
// box is emptied in every case.
void DialogSetting::onEditReturn(const std::string& text) {
    if (!Util::checkCustomInputString(text)) {
        table::toast(table::text("custom_bet_input_tip"));
        setDelayLabelValue(true);
    } else {
        // Stays -1 when the text is too long to be parsed, and the range test then turns it down.
        long n = -1;
        // More digits than the range can hold read as out of range.
        if (text.size() <= 6) std::from_chars(text.data(), text.data() + text.size(), n);
        if (n >= GC::CUSTOM_ADD_BET_VALUE_MIN && n <= GC::CUSTOM_ADD_BET_VALUE_MAX) {
            const int span = GC::CUSTOM_ADD_BET_VALUE_MAX - GC::CUSTOM_ADD_BET_VALUE_MIN;
            // With a range of 50 to 200, typing 110 gives place 60 / 150 = 0.4, which
            // selectToPercentDelay turns back into 1.10.
            selectToPercentDelay(span > 0 ? static_cast<double>(n - GC::CUSTOM_ADD_BET_VALUE_MIN) / span : 0);
            lbl_rate->setString(text + table::text("custom_bet_input_foramt"));
        } else {
            table::toast(table::text("custom_bet_input_tip1"));
            setDelayLabelValue(true);
        }
    }
    if (_rateBox) _rateBox->setString("");
}

// The raw text stands in the label only for a moment: onEditReturn writes either the accepted
// number or the slider's value over it.
void DialogSetting::onHostText(const std::string& text) {
    lbl_rate->setString(text);
    onEditReturn(text);
}

// Clearing the flag makes a second call do nothing.
void DialogSetting::releaseHostKeyboard() {
    if (_hooksHeld) looks::releaseHostKeyboard();
    _hooksHeld = false;
}

}  // namespace rarov
