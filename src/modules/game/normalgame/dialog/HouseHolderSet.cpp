/*
 * Lets the user change a room's least and greatest buy-in and buy an extension, then sends the
 * whole choice as one request. initData copies limits, prices and present settings from the desk,
 * and initEvent builds three sliders on that copy. The sliders write chipSelected1, chipSelected2
 * and the step chipDelaySelected, counted from 1; from these checkSuerBtnEnabled decides whether
 * OK is usable, and requestBody fills the request.
 */
#include "modules/game/normalgame/dialog/HouseHolderSet.h"

#include <algorithm>
#include <cmath>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/dialog/DialogLooks.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

namespace {

// The buy-in amounts the server lists, held within what the table shows.
constexpr std::string_view kBuyIn = "the buy-in";

constexpr float kStepFont = 20;
constexpr float kStepFontSelected = 26;
// Above the extension track, where the step labels stand.
constexpr float kStepLabelRise = 40;

// Null without a runtime or a cache. Asked anew for each use instead of being stored, so a price
// is judged against the current balance.
const cache::User* liveUser() {
    Runtime* rt = Runtime::peek();
    return rt && rt->cache ? &rt->cache->user : nullptr;
}

}  // namespace

// remainTime is the text handed over by whoever opens the dialog; when it is absent initData shows
// 00:00:00.
HouseHolderSet::HouseHolderSet(const DialogOpenParams& params) : DialogBase(params), remainTime(params.remainTime) {}

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> HouseHolderSet::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("HouseHolder_SetJson");
}

eng::ErrorOr<void> HouseHolderSet::initUI() {
    const auto r = refs();
    ENG_TRY(btn_cancel, r.need<eng::ui::Button>("btn_cancel"));
    ENG_TRY(btn_ok, r.need<eng::ui::Button>("btn_ok"));
    ENG_TRY(lbl_warn_tips, r.need("lbl_warn_tips"));
    ENG_TRY(lbl_textspend, r.need<eng::ui::Text>("lbl_textspend"));
    ENG_TRY(lbl_textcoin, r.need<eng::ui::Text>("lbl_textcoin"));
    ENG_TRY(label_counttime, r.need<eng::ui::Text>("label_counttime"));
    ENG_TRY_VOID(r.needAll({"panel_min_multi", "panel_max_multi", "panel_2", "label_coindichi"}));
    lbl_warn_tips->setVisible(false);
    styleWidget("panel_set", "global_dialog_content_bg");
    for (const char* panel : {"panel_min_multi", "panel_max_multi"})
        looks::styleAs(eng::ui::findWidget(r.find(panel), "bar_selectyellow"), std::string("img_slider_bg"));
    looks::styleAs(eng::ui::findWidget(r.find("panel_2"), "img_slider_bg_2"), std::string("img_slider_bg"));
    initLocalUITxt();
    return {};
}

void HouseHolderSet::initLocalUITxt() {
    const auto r = refs();
    looks::setTextOf(r, "lbl_title", table::text("householder_gameset_title"));
    looks::setTextOf(r, "label_dichi", table::text("householder_householder_opened"));
    looks::setTextOf(r, "label_countdown", table::text("householder_lefttime"));
    // Searches below one panel, because lbl_jifenpai stands in both buy-in panels.
    auto inPanel = [&](const char* panel, const char* name, const char* key) {
        if (auto t = eng::ui::findWidget<eng::ui::Text>(r.find(panel), name)) t->setString(table::text(key));
    };
    inPanel("panel_min_multi", "lbl_jifenpai", "householder_min_supply");
    inPanel("panel_max_multi", "lbl_jifenpai", "householder_max_supply");
    inPanel("panel_max_multi", "lbl_gamedelay", "householder_delay");
    looks::setTextOf(r, "lbl_coinnow", table::textFormat("game_money_now", {""}));
    looks::setTextOf(r, "lbl_coinspend", table::textFormat("game_money_spend", {""}));
    btn_ok->setTitleText(table::text("game210"));
    btn_cancel->setTitleText(table::text("game207"));
}

// Data before events: the sliders start from the lists and original values that initData stores.
void HouseHolderSet::onCreated() {
    initData();
    initEvent();
}

// Takes a snapshot, so later changes of the desk do not reach the limits or prices shown. May run
// once only, since the three extension vectors are appended to and not cleared.
void HouseHolderSet::initData() {
    auto d = table::desk();
    const cache::User* user = liveUser();
    if (d) {
        auto room = d->getRoomInfo();
        _min.list = room->carry_min_conf;
        _max.list = room->carry_max_conf;
        smallBlind = room->small_blind.value_or(0);
        delayCostDiamond = room->delay_cost_diamond.value_or(0);
        ori_min = d->getRoomCarryMin().value_or(0);
        ori_max = d->getRoomCarryMax().value_or(0);
        ori_buyin = d->getNeedBuyinAuthority();
        ori_enter = d->getNeedEnterAuthority();
        costType = d->getAuthorCostType().value_or(0);
        if (auto info = d->getCustomizeInfo()) masterName = info->master_name.value_or("");
        // Each row adds one entry to each of the three vectors, so step n is index n - 1 in all of
        // them. smallBlind and delayCostDiamond have to be read before this loop.
        for (const auto& row : d->getDeskDelayTimeSheetInfo()) {
            constexpr std::string_view price = "the room's extension price";
            // Coins: the row's multiple times the small blind, so 10 with a blind of 50 costs 500.
            delaySpendRule.push_back(chips::mul(row.multi_small_blind.value_or(0), smallBlind, price));
            // Diamonds: the cost times the hours times 2, so a cost of 3 for 2 hours comes to 12.
            delaySpendDiamond.push_back(
                chips::mul(chips::mul(delayCostDiamond, row.delay_hours.value_or(0), price), 2, price));
            delayTimeType.push_back(row.delay_type.value_or(1));
        }
    }
    const auto r = refs();
    looks::setTextOf(r, "label_coindichi", masterName);
    label_counttime->setString(remainTime.value_or("00:00:00"));
    if (costType == GC::GAME_USE_MONEY_TYPE_DIAMOND)
        lbl_textcoin->setString(std::to_string(user ? user->diamond_amount.value_or(0) : 0));
    else
        lbl_textcoin->setString(Util::getFormatNumber(user ? user->gold : std::nullopt));
    lbl_textspend->setString("0");
    looks::setUsable(*btn_ok, false, "pureWhiteColor", "btnSureColor_HouseHolderSet");
}

void HouseHolderSet::initEvent() {
    using H = HouseHolderSet;
    addButtonEvent(btn_cancel.get(), bindSelf<H>([](H& h, eng::ui::Widget*) { h.close(); }));
    addButtonEvent(btn_ok.get(), bindSelf<H>([](H& h, eng::ui::Widget*) { h.sureHandler(); }));
    // Both values are seeded before either slider is built, because building the first one already
    // compares the two for the warning and for OK. They also stand in for a slider that cannot be
    // built.
    chipSelected1 = ori_min;
    chipSelected2 = ori_max;
    // A layout without the sliders' parts shows the dialog without them (logged).
    for (auto&& [index, panel] :
         {std::pair{CARRY_MIN_INDEX, "panel_min_multi"}, std::pair{CARRY_MAX_INDEX, "panel_max_multi"}})
        if (auto made = dragInSlider(index, panel); !made) logw(made.error().reason, TAG);
    if (auto made = delayTimeSlider(); !made) logw(made.error().reason, TAG);
}

// ---- the buy-in sliders --------------------------------------------------------------------------------

eng::ErrorOr<void> HouseHolderSet::dragInSlider(int index, const char* panelName) {
    CarrySlider& s = sliderOf(index);
    s.panel = refs().find(panelName);
    auto start = eng::ui::findWidget(s.panel, "point_slider_start");
    auto end = eng::ui::findWidget(s.panel, "point_slider_end");
    s.knob = eng::ui::findWidget(s.panel, "btn_slider1");
    s.touch = eng::ui::findWidget(s.panel, "panel_touch");
    s.value = eng::ui::findWidget<eng::ui::Text>(s.panel, "lbl_cur_carry");
    if (!start || !end || !s.knob || !s.touch || !s.value)
        return eng::fail(refs().file() + ": the buy-in slider '" + panelName + "' lacks its track, knob or label");
    // The first and last entries become the ends of the track, which needs the list in ascending
    // order.
    if (!s.list.empty()) {
        s.carryMin = s.list.front();
        s.carryMax = s.list.back();
    }
    s.carryOff = chips::sub(s.carryMax, s.carryMin, kBuyIn);
    s.startX = start->getPositionX();
    s.endX = end->getPositionX();

    using H = HouseHolderSet;
    s.touch->setTouchEnabled(true);
    addButtonEvent(s.touch.get(), bindSelf<H>([index](H& h, eng::ui::Widget* w) {
                       CarrySlider& sl = h.sliderOf(index);
                       // Without a range, a track length or a list a tap changes nothing; the
                       // second test also keeps the division below from meeting zero.
                       if (sl.carryOff <= 0 || sl.endX == sl.startX || sl.list.empty()) return;
                       // The tap is measured in the touch panel's own space and startX and endX in
                       // that of the points' parent, so the layout has to give both the same
                       // origin. A tap beyond the ends is clamped in caculatePercent.
                       const float x = w->convertToNodeSpace(w->getTouchEndPosition()).x;
                       h.selectToPercentRed(index, (x - sl.startX) / (sl.endX - sl.startX));
                   }));
    s.knob->setTouchEnabled(true);
    s.knob->addTouchEventListener(bindSelf<H>([index](H& h, eng::ui::Widget* w, eng::ui::TouchEventType type) {
        CarrySlider& sl = h.sliderOf(index);
        if (sl.list.empty()) return;
        const float span = sl.endX - sl.startX;
        switch (type) {
        case eng::ui::TouchEventType::Began:
            // Remembers where knob and finger stood, so the knob keeps its offset to the finger
            // instead of jumping under it.
            sl.pressKnobX = sl.knob->getPositionX();
            sl.pressTouchX = h.trackX(*sl.knob, w->getTouchBeganPosition());
            break;
        case eng::ui::TouchEventType::Moved: {
            // Measured from the press: knob at 100, finger down at 105 and now at 145 gives 140.
            // The knob snaps to entries on the way, so adding small moves to its present place
            // would lose them.
            const float x = sl.pressKnobX + h.trackX(*sl.knob, w->getTouchMovePosition()) - sl.pressTouchX;
            h.selectToPercentRed(index, span != 0 ? (x - sl.startX) / span : 1);
            break;
        }
        case eng::ui::TouchEventType::Ended:
        case eng::ui::TouchEventType::Canceled:
            h.selectToPercentRed(index, span != 0 ? (sl.knob->getPositionX() - sl.startX) / span : 1);
            break;
        }
    }));
    const std::int64_t current = index == CARRY_MIN_INDEX ? ori_min : ori_max;
    if (s.list.empty()) {
        // Nothing to choose from: the room's value stays, the knob at the end.
        s.knob->setPositionX(s.endX);
        s.value->setString(std::to_string(current));
        return {};
    }
    // Turns the present value into its share of the range: 200 between 100 and 500 is 0.25. A
    // value that is not listed lands on a listed one. With a single amount there is no range, and
    // 1 selects it.
    selectToPercentRed(index, s.carryOff > 0 ? static_cast<double>(chips::sub(current, s.carryMin, kBuyIn)) /
                                                   static_cast<double>(s.carryOff)
                                             : 1);
    return {};
}

// Converts a touch to the space in which the knob's own position is given, so that distances
// between touches can be added to that position.
float HouseHolderSet::trackX(const eng::Node& knob, eng::Vec2 world) const {
    const eng::Node* parent = knob.getParent();
    return parent ? parent->convertToNodeSpace(world).x : world.x;
}

// Maps a place on the track to a listed amount by rounding between its two neighbours. With 100,
// 200 and 400, p 0.5 gives raw 250, which is 25 percent of the way from 200 to 400, and so 200; p
// 0.7 gives raw 310, 55 percent, and so 400. Exactly half way goes up. Without a list the room's
// own value comes back.
std::int64_t HouseHolderSet::caculatePercent(int index, double p) const {
    const CarrySlider& s = slider(index);
    if (s.list.empty()) return index == CARRY_MIN_INDEX ? ori_min : ori_max;
    p = std::clamp(p, 0.0, 1.0);
    if (s.carryOff <= 0) p = 1;
    // Raised to a whole amount; a hair above a whole one is that amount.
    const std::int64_t raw =
        chips::ceilOf(static_cast<double>(s.carryMin) + p * static_cast<double>(s.carryOff) - 1e-7, kBuyIn);
    // The first entry not below raw is the upper neighbour; if it opens the list there is no lower
    // one to weigh it against.
    auto found = std::find_if(s.list.begin(), s.list.end(), [raw](std::int64_t e) { return e >= raw; });
    if (found == s.list.end()) return s.list.back();
    if (found == s.list.begin()) return *found;
    const std::int64_t lower = *(found - 1);
    const std::int64_t step = chips::sub(*found, lower, kBuyIn);
    if (step <= 0) return *found;
    const auto share = static_cast<std::int64_t>(
        std::floor(100.0 * static_cast<double>(chips::sub(raw, lower, kBuyIn)) / static_cast<double>(step)));
    logd("new_percent " + std::to_string(share), TAG);
    return share < 50 ? lower : *found;
}

// The choice is stored first, because the label, OK and the warning all read it.
void HouseHolderSet::selectToPercentRed(int index, double p) {
    CarrySlider& s = sliderOf(index);
    const std::int64_t entry = caculatePercent(index, p);
    (index == CARRY_MIN_INDEX ? chipSelected1 : chipSelected2) = entry;
    logd("chipSelected " + std::to_string(entry), TAG);
    // The knob is placed from the chosen entry and not from p, so it jumps from entry to entry:
    // 200 out of 100, 200 and 400 stands at a third of the track.
    const float x = s.carryOff > 0
                        ? s.startX + static_cast<float>(static_cast<double>(chips::sub(entry, s.carryMin, kBuyIn)) /
                                                        static_cast<double>(s.carryOff)) *
                                         (s.endX - s.startX)
                        : s.endX;
    if (s.knob) s.knob->setPositionX(x);
    setLabelValue(index);
    checkSuerBtnEnabled();
    // Equal amounts are refused as well as crossed ones, by the same test as in
    // checkSuerBtnEnabled.
    lbl_warn_tips->setVisible(chipSelected2 <= chipSelected1);
}

void HouseHolderSet::setLabelValue(int index) {
    const CarrySlider& s = slider(index);
    const std::int64_t v = chipSelected(index);
    logd("setLabelValue " + std::to_string(v), TAG);
    if (s.value) s.value->setString(std::to_string(v));
}

// ---- the extension slider ------------------------------------------------------------------------------

eng::ErrorOr<void> HouseHolderSet::delayTimeSlider() {
    auto panel = refs().find("panel_2");
    auto start = eng::ui::findWidget(panel, "point_slider_start");
    auto end = eng::ui::findWidget(panel, "point_slider_end");
    delayKnob = eng::ui::findWidget(panel, "btn_slider1");
    delayTouch = eng::ui::findWidget(panel, "panel_touch");
    if (!start || !end || !delayKnob || !delayTouch)
        return eng::fail(refs().file() + ": the extension slider lacks its track or knob");
    delayStartX = start->getPositionX();
    delayEndX = end->getPositionX();
    // Needs the track ends and the knob from above, since the labels are placed by them.
    setDelaySheets();

    using H = HouseHolderSet;
    delayTouch->setTouchEnabled(true);
    addButtonEvent(delayTouch.get(), bindSelf<H>([](H& h, eng::ui::Widget* w) {
                       if (h.delaySteps() <= 1 || h.delayEndX == h.delayStartX) return;
                       const float x = w->convertToNodeSpace(w->getTouchEndPosition()).x;
                       h.selectToPercentDelay((x - h.delayStartX) / (h.delayEndX - h.delayStartX));
                       h.delayKnob->setPositionX(h.delayPlace(h.chipDelaySelected));
                   }));
    delayKnob->setTouchEnabled(true);
    delayKnob->addTouchEventListener(bindSelf<H>([](H& h, eng::ui::Widget* w, eng::ui::TouchEventType type) {
        if (h.delaySteps() <= 1) return;
        const float span = h.delayEndX - h.delayStartX;
        switch (type) {
        case eng::ui::TouchEventType::Began:
            h.delayPressKnobX = h.delayKnob->getPositionX();
            h.delayPressTouchX = h.trackX(*h.delayKnob, w->getTouchBeganPosition());
            break;
        case eng::ui::TouchEventType::Moved: {
            float x = h.delayPressKnobX + h.trackX(*h.delayKnob, w->getTouchMovePosition()) - h.delayPressTouchX;
            // std::clamp needs its bounds in order; min and max provide that even for a track that
            // runs from right to left.
            x = std::clamp(x, std::min(h.delayStartX, h.delayEndX), std::max(h.delayStartX, h.delayEndX));
            // The knob follows the finger; the step follows the place.
            h.delayKnob->setPositionX(x);
            if (span != 0) h.selectToPercentDelay((x - h.delayStartX) / span);
            // selectToPercentDelay has just put the knob on its step; this returns it to the
            // finger. The release then snaps it to the step.
            h.delayKnob->setPositionX(x);
            break;
        }
        case eng::ui::TouchEventType::Ended:
        case eng::ui::TouchEventType::Canceled: h.delayKnob->setPositionX(h.delayPlace(h.chipDelaySelected)); break;
        }
    }));
    // 0 is not a valid step, so the next call sees a change to step 1 and paints the labels and
    // the price for the first time.
    chipDelaySelected = 0;
    selectToPercentDelay(0);
    return {};
}

// Spreads the steps evenly: 4 steps on a track from 0 to 300 stand at 0, 100, 200 and 300.
float HouseHolderSet::delayPlace(int step) const {
    const int n = delaySteps();
    // A sheet of one entry (or none) has no way to go: everything stands at the start.
    if (n <= 1) return delayStartX;
    return delayStartX + static_cast<float>(step - 1) / static_cast<float>(n - 1) * (delayEndX - delayStartX);
}

void HouseHolderSet::setDelaySheets() {
    auto parent = delayKnob->getParent();
    const float y = delayKnob->getPositionY() + kStepLabelRise;
    const std::string font = widgets::resPath("font1");
    auto d = table::desk();
    // Without a desk this is an empty temporary, which the const reference keeps alive to the end
    // of the function.
    const auto& sheet = d ? d->getDeskDelayTimeSheetInfo() : std::vector<cache::DeskDelaySheetRow>{};
    for (int i = 1; i <= static_cast<int>(sheet.size()); ++i) {
        auto label = eng::ui::Text::create(std::to_string(sheet[i - 1].delay_hours.value_or(0)) + "h", font, kStepFont);
        label->setName("lbl_delay_" + std::to_string(i));
        label->setColor(widgets::color("lblTitle_HouseHolderSet", {168, 168, 168}));
        label->setPosition(delayPlace(i), y);
        // The labels join the knob's parent, so the coordinates from delayPlace hold for both.
        if (parent) parent->addChild(label, 5);
        delayLabels.push_back(label);
    }
}

// Gives the nearest step. With 4 steps, p 0.6 gives 2.8 and so 3, while p 0.5 gives 2.5 and so 2:
// a half stays down here, unlike in caculatePercent. An empty sheet gives 1 as well, so the result
// has to be checked against delaySteps before it serves as an index.
int HouseHolderSet::caculateDelayPercent(double p) const {
    const int n = delaySteps();
    p = std::clamp(p, 0.0, 1.0);
    if (n <= 1) return 1;
    const double v = 1 + p * (n - 1);
    int whole = static_cast<int>(std::floor(v));
    // Cut to hundredths, so 2.505 still counts as 2.50 and stays at 2, while 2.51 goes to 3. The
    // 1e-9 keeps a fraction stored slightly low, such as 0.51, from being cut to 0.50.
    const double hundredths = std::floor((v - whole) * 100 + 1e-9) / 100;
    if (hundredths > 0.50) ++whole;
    return std::clamp(whole, 1, n);
}

void HouseHolderSet::selectToPercentDelay(double p) {
    const int step = caculateDelayPercent(p);
    const bool changed = step != chipDelaySelected;
    chipDelaySelected = step;
    if (delayKnob) delayKnob->setPositionX(delayPlace(step));
    // Repainted when the step changes and not with each small move of the finger.
    if (changed) setDelayLabelValue();
    checkSuerBtnEnabled();
}

// Empty for a step outside the sheet and for a currency that is neither coins nor diamonds.
std::optional<std::int64_t> HouseHolderSet::stepPrice(int step) const {
    if (step < 1 || step > delaySteps()) return std::nullopt;
    if (costType == GC::GAME_USE_MONEY_TYPE_COIN) return delaySpendRule[step - 1];
    if (costType == GC::GAME_USE_MONEY_TYPE_DIAMOND) return delaySpendDiamond[step - 1];
    return std::nullopt;
}

// No price is not too high. Without a user the balance counts as 0, so a price of 0 still passes.
// A balance equal to the price is enough.
bool HouseHolderSet::priceTooHigh() const {
    const auto price = stepPrice(chipDelaySelected);
    const cache::User* user = liveUser();
    if (!price) return false;
    const std::int64_t balance = !user                                         ? 0
                                 : costType == GC::GAME_USE_MONEY_TYPE_DIAMOND ? user->diamond_amount.value_or(0)
                                                                               : user->gold.value_or(0);
    return balance < *price;
}

void HouseHolderSet::setDelayLabelValue() {
    for (int i = 1; i <= static_cast<int>(delayLabels.size()); ++i) {
        auto& l = delayLabels[i - 1];
        const bool selected = i == chipDelaySelected;
        l->setFontSize(selected ? kStepFontSelected : kStepFont);
        l->setColor(selected ? widgets::color("selectedDelayColor_HouseHolderSet", {230, 230, 230})
                             : widgets::color("defaultDelayColor_HouseHolderSet", {153, 153, 153}));
    }
    const auto price = stepPrice(chipDelaySelected);
    // The labels are repainted by now; the amount keeps its former text, which at first is the 0
    // from initData.
    if (!price) return;
    lbl_textspend->setString(costType == GC::GAME_USE_MONEY_TYPE_COIN ? Util::getFormatNumber(*price)
                                                                      : std::to_string(*price));
    lbl_textspend->setColor(priceTooHigh() ? widgets::color("lblRedColor_HouseHolderSet", {227, 23, 13})
                                           : widgets::color("goldyellowColor_HouseHolderSet", {250, 196, 77}));
}

// ---- OK ------------------------------------------------------------------------------------------------

void HouseHolderSet::checkSuerBtnEnabled() {
    // The refusals come first, so a changed value does not unlock OK while the price is too high
    // or the range is empty. From 100 and 400, choosing 200 and 400 enables it; with both left as
    // they were it takes step 2 or higher, since step 1 does not count as a change.
    bool enabled;
    if (priceTooHigh())
        enabled = false;
    else if (chipSelected2 <= chipSelected1)
        enabled = false;
    else if (chipSelected1 != ori_min || chipSelected2 != ori_max)
        enabled = true;
    else
        enabled = chipDelaySelected > 1;
    looks::setUsable(*btn_ok, enabled, "pureWhiteColor", "btnSureColor_HouseHolderSet");
}

// The button itself holds the state, which is as fresh as the last checkSuerBtnEnabled.
bool HouseHolderSet::isSureEnabled() const { return btn_ok->isEnabled(); }

// Sends both buy-in values even when one or neither of them was moved.
SettingDeskReqArgs HouseHolderSet::requestBody() const {
    SettingDeskReqArgs body;
    body.carry_min = chipSelected1;
    body.carry_max = chipSelected2;
    // chipDelaySelected is 1 without a sheet too, so it is tested before it serves as an index.
    const bool haveStep = chipDelaySelected >= 1 && chipDelaySelected <= delaySteps();
    body.buy_type = haveStep ? delayTimeType[chipDelaySelected - 1] : 1;
    // Without a sheet there is no price: the currency's field is left out.
    if (haveStep || costType != GC::GAME_USE_MONEY_TYPE_COIN)
        body.buy_gold = costType == GC::GAME_USE_MONEY_TYPE_COIN ? delaySpendRule[chipDelaySelected - 1] : 0;
    // For coins without a sheet, buy_gold is left out and cost_diamond is 0; with a sheet,
    // buy_gold is the step's price and cost_diamond again 0. Diamonds work the other way round.
    if (haveStep || costType != GC::GAME_USE_MONEY_TYPE_DIAMOND)
        body.cost_diamond = costType == GC::GAME_USE_MONEY_TYPE_DIAMOND ? delaySpendDiamond[chipDelaySelected - 1] : 0;
    // The dialog offers no control for these two: they go back as the desk had them, and are left
    // out when it had no value.
    if (ori_buyin) body.need_buyin_authority = *ori_buyin == 1;
    if (ori_enter) body.need_enter_authority = *ori_enter == 1;
    return body;
}

// The request is built and sent before close, while the dialog's values are still in place. The
// room panel is removed as well, so both dialogs are gone after OK.
void HouseHolderSet::sureHandler() {
    if (!isSureEnabled()) return;
    table::bus().dispatch<ET::NET_SETTING_DESK_REQ>(requestBody());
    close();
    table::bus().dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{"houseHolderMain"});
}

void HouseHolderSet::updateGameLeftTime(const std::string& text) { label_counttime->setString(text); }

}  // namespace rarov
