/*
 * Shows the length and price of a time extension and announces a tap on it. create refuses a
 * missing node or layout part, so the other methods use the widgets without null checks. The
 * length is written once in init, while the price starts at 0 and changes when updateCallTimeCost
 * reads the count from the play info.
 */
#include "modules/game/normalgame/components/button/CallTime.h"

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/ui/Text.h"
#include "modules/game/TableContext.h"

namespace rarov {

namespace {

void setText(const std::shared_ptr<eng::ui::Widget>& w, const std::string& s) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(w.get())) t->setString(s);
}
std::string getText(const std::shared_ptr<eng::ui::Widget>& w) {
    auto* t = dynamic_cast<eng::ui::Text*>(w.get());
    return t ? t->getString() : "";
}

}  // namespace

eng::ErrorOr<std::unique_ptr<CallTime>> CallTime::create(std::shared_ptr<eng::ui::Widget> node,
                                                         std::vector<std::int64_t> goldList) {
    if (!node) return eng::fail("the table layout has no widget 'pan_calltime'");
    std::unique_ptr<CallTime> button(new CallTime(std::move(node), std::move(goldList)));
    ENG_TRY_VOID(button->init());
    return button;
}

eng::ErrorOr<void> CallTime::init() {
    table::LayoutRefs refs(_node, "jsonGame");
    ENG_TRY(bnt_calltime, refs.need("bnt_calltime"));
    ENG_TRY(lbl_delay_time, refs.need("lbl_delay_time"));
    ENG_TRY(lbl_calltime, refs.need("lbl_calltime"));
    auto desk = table::desk();
    // Without a desk or a call time the text shows 0 seconds.
    setText(lbl_delay_time, table::textFormat("game_desk_delay_time", {desk ? desk->getCallTime().value_or(0) : 0}));
    setText(lbl_calltime, "0");
    bnt_calltime->setTouchEnabled(true);
    bnt_calltime->addClickEventListener(_weak.bind([](CallTime&, eng::ui::Widget*) {
        table::playEffect("BTN");
        table::bus().dispatch<ET::USER_CALL_TIME>();
    }));
    return {};
}

void CallTime::updateCallTimeCost() {
    auto desk = table::desk();
    auto info = desk ? desk->getPlayInfo() : nullptr;
    if (!info || !info->call_time_count) return;
    // A count of 2 gives next = 3, the third price, which is goldList[2].
    const auto next = static_cast<std::size_t>(*info->call_time_count) + 1;
    // A negative count, or one past the last price, leaves the old text. The sign is tested on the
    // original count because the unsigned cast above loses it.
    if (*info->call_time_count < 0 || next > goldList.size()) return;
    setText(lbl_calltime, Util::getFormatNumber(goldList[next - 1]));
}

void CallTime::setBtnCanTouch(bool canTouch) { bnt_calltime->setTouchEnabled(canTouch); }

void CallTime::setVisible(bool visible) { _node->setVisible(visible); }

std::string CallTime::priceText() const { return getText(lbl_calltime); }
std::string CallTime::delayText() const { return getText(lbl_delay_time); }

}  // namespace rarov
