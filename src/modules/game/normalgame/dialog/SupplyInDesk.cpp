/*
 * Turns a knob position into a buy-in amount and keeps the cost, the fee and the OK button in step
 * with it. Drags, track taps and the arrival of supply information all end in selectToPercent,
 * which sets _fraction and _selected together and redraws what depends on them. The room's range
 * and list are read in initSliderData, while the gold and supplement limits come later through
 * updateWithData; _waiting blocks the knob and track handlers until then. dealClick sends whatever
 * _selected holds.
 */
#include "modules/game/normalgame/dialog/SupplyInDesk.h"

#include <algorithm>
#include <cmath>

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/ui/Button.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "net/Pb.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {

// The buy-in amounts the server lists, held within what the table shows.
constexpr std::string_view kBuyIn = "the buy-in";

Cache* liveCache() {
    Runtime* rt = Runtime::peek();
    return rt && rt->cache ? rt->cache.get() : nullptr;
}

// Lines the texts up from `x` at their own heights, with the gaps between them.
void lineUp(float x, std::initializer_list<std::pair<eng::ui::Text*, float>> texts) {
    // The row grows to the right from x: with x 10, a text 60 wide and a gap of 5, the next text
    // starts at 75. Each pair's gap follows its own text, so the last pair carries 0.
    for (const auto& [t, gapAfter] : texts) {
        t->setAnchorPoint({0, 0.5f});
        t->setPositionX(x);
        x += t->getContentSize().width + gapAfter;
    }
}

float widthOf(std::initializer_list<std::pair<eng::ui::Text*, float>> texts) {
    float w = 0;
    for (const auto& [t, gapAfter] : texts) w += t->getContentSize().width + gapAfter;
    return w;
}

}  // namespace

SupplyInDesk::SupplyInDesk(const DialogOpenParams& params) : DialogBase(params) {
    _fraction = 0;
    // Without a cache the rate stays empty, which makes the cost show as 0 and keeps
    // selectToPercent from enabling OK.
    if (Cache* c = liveCache()) _chipsRate = c->Config.getChipsRate();
}

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> SupplyInDesk::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("jsonSupplyInDesk");
}

eng::ErrorOr<void> SupplyInDesk::initUI() {
    const auto r = refs();
    using T = eng::ui::Text;
    ENG_TRY(lbl_title, r.need<T>("lbl_title"));
    ENG_TRY(lbl_gold_title, r.need<T>("lbl_gold_title"));
    ENG_TRY(lbl_gold, r.need<T>("lbl_gold"));
    ENG_TRY(img_golg_bg, r.need("img_golg_bg"));
    ENG_TRY(lbl_carry_num_title, r.need<T>("lbl_carry_num_title"));
    ENG_TRY(lbl_carry_num, r.need<T>("lbl_carry_num"));
    ENG_TRY(lbl_use_gold_title, r.need<T>("lbl_use_gold_title"));
    ENG_TRY(lbl_use_gold, r.need<T>("lbl_use_gold"));
    ENG_TRY(lbl_server, r.need<T>("lbl_server"));
    ENG_TRY(lbl_carry_min, r.need<T>("lbl_carry_min"));
    ENG_TRY(lbl_carry_limit, r.need<T>("lbl_carry_limit"));
    ENG_TRY(lbl_prompt, r.need<T>("lbl_prompt"));
    ENG_TRY(pan_slider_start, r.need("pan_slider_start"));
    ENG_TRY(pan_slider_end, r.need("pan_slider_end"));
    ENG_TRY(btn_slider, r.need<eng::ui::Button>("btn_slider"));
    ENG_TRY(panel_switch, r.need("panel_switch"));
    ENG_TRY(bar_select, r.need("bar_select"));
    ENG_TRY(btn_ok, r.need<eng::ui::Button>("btn_ok"));
    ENG_TRY(img_dialog_inner_bg, r.need("img_dialog_inner_bg"));
    // Positions of the knob and the track ends are subtracted from each other directly, which only
    // makes sense in one coordinate space. trackX converts touches into that same space.
    if (btn_slider->getParent() != pan_slider_start->getParent() ||
        btn_slider->getParent() != pan_slider_end->getParent())
        return eng::fail(r.file() + ": the knob and the two ends of the track must share one parent");

    lbl_title->setString(table::text("new_supply_in_desk_lbl_title"));
    lbl_gold_title->setString(table::text("new_supply_in_desk_lbl_gold_title"));
    lbl_carry_num_title->setString(table::text("new_supply_in_desk_lbl_title") + ":");
    lbl_use_gold_title->setString(table::text("money_spend_s"));
    btn_ok->setTitleText(table::text("game210"));
    lbl_prompt->setString(table::text("supply_lbl_prompt"));
    lbl_use_gold->setString("0");
    lbl_server->setString("0");

    _trackStart = pan_slider_start->getPositionX();
    _trackLength = pan_slider_end->getPositionX() - _trackStart;

    using S = SupplyInDesk;
    btn_slider->addTouchEventListener(bindSelf<S>([](S& d, eng::ui::Widget* w, eng::ui::TouchEventType type) {
        // A drag that is under way when a gold refresh starts is ignored from here on, its release
        // included; updateWithData then puts the knob back in place from _selected.
        if (d._waiting) return;
        switch (type) {
        case eng::ui::TouchEventType::Began:
            // Both starting places are kept so that the knob moves by the finger's travel and does
            // not jump to the finger. With the knob at 120 and the press at 130, a move to 150
            // puts the knob at 140; on a track from 100 with length 200 that is fraction 0.2.
            d._pressKnobX = d.btn_slider->getPositionX();
            d._pressTouchX = d.trackX(w->getTouchBeganPosition());
            break;
        case eng::ui::TouchEventType::Moved:
            // While dragging, the knob follows the finger freely and only the amount is snapped;
            // the guard also keeps a track without length from dividing by zero.
            if (d._trackLength > 0)
                d.selectToPercent(
                    (d._pressKnobX + (d.trackX(w->getTouchMovePosition()) - d._pressTouchX) - d._trackStart) /
                    d._trackLength);
            break;
        case eng::ui::TouchEventType::Ended:
        case eng::ui::TouchEventType::Canceled:
            // The knob jumps to the place of the entry it selected.
            d.selectToPercent(d.caculatePercent(d._fraction));
            break;
        }
    }));
    addButtonEvent(panel_switch.get(), bindSelf<S>([](S& d, eng::ui::Widget* w) {
                       if (d._waiting || chips::sub(d._carryMax, d._carryMin, kBuyIn) <= 0 || d._trackLength <= 0)
                           return;
                       // A tap on the track uses the place of release, and the fraction is snapped
                       // first, so the knob lands straight on an entry.
                       const double f = (d.trackX(w->getTouchEndPosition()) - d._trackStart) / d._trackLength;
                       d.selectToPercent(d.caculatePercent(f));
                   }));
    addButtonEvent(btn_ok.get(), bindSelf<S>([](S& d, eng::ui::Widget*) { d.dealClick(); }));
    // A tap that none of its controls takes closes it, modal or not.
    addButtonEvent(gui.get(), bindSelf<S>([](S& d, eng::ui::Widget*) { d.close(); }));

    btn_slider->setPositionX(_trackStart);
    // Comes after the widgets are bound, since it touches the knob and OK, and holds them disabled
    // until updateWithData runs.
    setActionEnable(false);
    initSliderData();
    styleWidget(bar_select, "img_slider_bg");
    return {};
}

void SupplyInDesk::initSliderData() {
    // Without a desk the range stays 0 to 0 and the list empty, so OK cannot become enabled by a
    // selection.
    if (auto desk = table::desk()) {
        _carryMin = desk->getRoomCarryMin().value_or(0);
        _carryMax = desk->getRoomCarryMax().value_or(0);
        _buyins = desk->getRoomBuyinList();
        _serviceRate = desk->getRoomInfo()->service_rate.value_or(0);
        desk->updateMyDeskChips();
    }
    _selected = _carryMin;
    updateGold();
    lbl_carry_min->setString(Util::getFormatNumber(_carryMin));
    lbl_carry_limit->setString(Util::getFormatNumber(_carryMax));
    updateCarryNum();
    if (chips::sub(_carryMax, _carryMin, kBuyIn) <= 0) btn_slider->setEnabled(false);
}

void SupplyInDesk::initWithData(const std::any& data) {
    // With another kind of payload the seat stays unset, and dealClick passes it on unset.
    if (const auto* d = std::any_cast<SeatDialogData>(&data)) _seat = d->seatId;
    table::bus().dispatch<ET::GET_SUPPLY_CHIPS_INFO>(SupplyChipsInfoArgs{1});
}

void SupplyInDesk::initAni() { playOpenAnimation(kOpenScale); }

void SupplyInDesk::onCreated() {
    table::bus().on<ET::REFRESH_USER_GOLD>(bindSelf<SupplyInDesk>([](SupplyInDesk& d) { d.refreshUserGold(); }));
}

void SupplyInDesk::remove() {
    // Drops the subscription made in onCreated before the base class takes the dialog down.
    table::bus().removeEvent(ET::REFRESH_USER_GOLD);
    DialogBase::remove();
}

// ---- the supply information and the gold ------------------------------------------------------------

void SupplyInDesk::updateWithData(const google::protobuf::Message& supplyInfo) {
    // Must come before selectToPercent: it enables OK unconditionally, and the selection below
    // then decides OK from the new limits.
    setActionEnable(true);
    _userGold = pb::getInt(supplyInfo, "user_gold");
    _maxSupplement = pb::getInt(supplyInfo, "max_supplement");
    // Goes through the amount already selected, so a choice made before a gold refresh is kept and
    // only judged again.
    selectToPercent(fractionOf(_selected));
}

void SupplyInDesk::refreshUserGold() {
    // The label is redrawn from the cache at once, but OK is judged by the gold in the supply
    // information, so the controls wait for a fresh answer.
    updateGold();
    setActionEnable(false);
    table::bus().dispatch<ET::GET_SUPPLY_CHIPS_INFO>(SupplyChipsInfoArgs{1});
}

void SupplyInDesk::updateGold() {
    Cache* c = liveCache();
    lbl_gold->setString(Util::getFormatNumber(c ? c->user.gold : std::nullopt));
    const auto row = {std::pair{lbl_gold_title.get(), kRowGap}, std::pair{lbl_gold.get(), 0.0f}};
    const float w = widthOf(row);
    const eng::Size bg = img_golg_bg->getContentSize();
    // The background is fitted to the text: a row 100 wide gives 148 with the padding of 24 on
    // both sides, and the row starts 50 left of the background's position.
    img_golg_bg->setContentSize({w + 2 * kGoldPadding, bg.height});
    lineUp(img_golg_bg->getPositionX() - w / 2, row);
}

// ---- the selection -------------------------------------------------------------------------------------

double SupplyInDesk::fractionOf(std::int64_t amount) const {
    const std::int64_t span = chips::sub(_carryMax, _carryMin, kBuyIn);
    // An empty or reversed range has no length to divide by, so the knob is placed at the far end.
    if (span <= 0) return 1;
    return static_cast<double>(chips::sub(amount, _carryMin, kBuyIn)) / static_cast<double>(span);
}

std::int64_t SupplyInDesk::snappedAmount(double fraction) const {
    const std::int64_t span = chips::sub(_carryMax, _carryMin, kBuyIn);
    if (span <= 0 || _buyins.empty()) return _carryMin;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Example with a range of 200 to 1000 and entries 200, 400, 1000: fraction 0.5 gives raw 600,
    // between 400 and 1000. That is 200 of a step of 600, or 33 percent, so 400 is chosen.
    // Fraction 0.625 gives raw 700, exactly 50 percent, and 1000 is chosen.
    const std::int64_t raw =
        chips::floorOf(std::trunc(fraction * static_cast<double>(span) + static_cast<double>(_carryMin)), kBuyIn);
    // Takes the first entry not below the raw amount, which is the nearest upper neighbour only if
    // the list is in ascending order.
    const auto found = std::find_if(_buyins.begin(), _buyins.end(), [raw](std::int64_t e) { return e >= raw; });
    if (found == _buyins.end()) return _buyins.back();
    if (found == _buyins.begin()) return *found;
    // The entry before the found one is below the raw amount, so the step is never 0.
    const std::int64_t lower = *(found - 1);
    const std::int64_t step = chips::sub(*found, lower, kBuyIn);
    if (step <= 0) return *found;
    const auto percent = static_cast<std::int64_t>(
        std::trunc(100.0 * static_cast<double>(chips::sub(raw, lower, kBuyIn)) / static_cast<double>(step)));
    return percent < 50 ? lower : *found;
}

double SupplyInDesk::caculatePercent(double fraction) const { return fractionOf(snappedAmount(fraction)); }

void SupplyInDesk::selectToPercent(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (chips::sub(_carryMax, _carryMin, kBuyIn) <= 0) fraction = 1;
    _fraction = fraction;
    _selected = snappedAmount(fraction);
    bool ok = _chipsRate.has_value() && !_buyins.empty();
    // The cost in gold must not exceed the player's gold: 400 chips at a rate of 0.5 cost 200, so
    // 150 gold keeps OK disabled. Gold or a supplement limit that has not arrived counts as 0.
    if (ok && static_cast<double>(_selected) * *_chipsRate > static_cast<double>(_userGold.value_or(0))) ok = false;
    if (ok && _selected > _maxSupplement.value_or(0)) ok = false;
    setOkEnabled(ok);
    if (_selected < _carryMin) _selected = _carryMin;
    updateFee();
    updateCarryNum();
    // Uses the fraction as given, not the snapped one; callers that want the knob on an entry pass
    // it through caculatePercent first.
    btn_slider->setPositionX(_trackStart + static_cast<float>(_fraction) * _trackLength);
}

float SupplyInDesk::trackX(eng::Vec2 world) const {
    const eng::Node* parent = btn_slider->getParent();
    return parent ? parent->convertToNodeSpace(world).x : world.x;
}

void SupplyInDesk::setActionEnable(bool enabled) {
    _waiting = !enabled;
    btn_slider->setEnabled(enabled);
    setOkEnabled(enabled);
}

void SupplyInDesk::setOkEnabled(bool enabled) {
    btn_ok->setEnabled(enabled);
    btn_ok->setOpacity(enabled ? 255 : kDisabledOpacity);
}

bool SupplyInDesk::isOkEnabled() const { return btn_ok->isEnabled(); }

// ---- what it shows -------------------------------------------------------------------------------------

void SupplyInDesk::updateCarryNum() {
    lbl_carry_num->setString(Util::getFormatNumber(_selected));
    const auto row = {std::pair{lbl_carry_num_title.get(), kRowGap}, std::pair{lbl_carry_num.get(), 0.0f}};
    lineUp((img_dialog_inner_bg->getContentSize().width - widthOf(row)) / 2, row);
}

void SupplyInDesk::updateFee() {
    const double cost = _chipsRate ? static_cast<double>(_selected) * *_chipsRate : 0;
    lbl_use_gold->setString(Util::getFormatNumber(cost));
    // The fee is cut to a whole number.
    const std::int64_t fee = chips::floorOf(std::trunc(_serviceRate * cost), "the buy-in fee");
    lbl_server->setString(table::textFormat("customize_service_fee", {Util::getFormatNumber(fee)}));
    const auto row = {std::pair{lbl_use_gold_title.get(), kRowGap}, std::pair{lbl_use_gold.get(), kFeeGap},
                      std::pair{lbl_server.get(), 0.0f}};
    lineUp((img_dialog_inner_bg->getContentSize().width - widthOf(row)) / 2, row);
}

// ---- OK ------------------------------------------------------------------------------------------------

void SupplyInDesk::dealClick() {
    // The snap can pass the maximum when the list does: with a maximum of 1000 and entries 400 and
    // 1200, raw 1000 is 75 percent of the step and selects 1200. The dialog then stays open for
    // another choice.
    if (_selected > _carryMax) {
        table::toast(table::text("supply_morn_carry_max"));
        return;
    }
    if (_selected < _carryMin) {
        table::toast(table::text("supply_less_carry_min"));
        return;
    }
    ExchangeChipsReqArgs args;
    args.immediately = 1;
    args.exchange_chips = _selected;
    args.action = 1;
    args.seat_id = _seat;
    table::bus().dispatch<ET::NET_EXCAHNGE_CHIPS_REQ>(args);
    close();
}

}  // namespace rarov
