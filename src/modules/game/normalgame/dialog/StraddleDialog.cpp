/*
 * Shows one straddle offer and counts its seconds down to closing. initModel works out from the
 * payload whether the offer is mine and keeps that in _asks, which initWithData reads to choose
 * the text and to show or hide the buttons, so initModel has to run first. After that a tap
 * reaches answer, which dispatches the choice, while tick closes the dialog at zero without
 * dispatching one.
 */
#include "modules/game/normalgame/dialog/StraddleDialog.h"

#include <algorithm>

#include "common/ET.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"

namespace rarov {

namespace {

// The pointer form of any_cast gives null for an empty or different payload instead of throwing,
// so callers test for null.
const StraddleDialogData* offerOf(const std::any& data) { return std::any_cast<StraddleDialogData>(&data); }

bool isMine(const StraddleDialogData* offer) { return offer && offer->available.value_or(0) != 0; }

}  // namespace

void StraddleDialog::initModel(const std::any& data) {
    _asks = isMine(offerOf(data));
    isModel = _asks;
}

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> StraddleDialog::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("jsonStraddle");
}

eng::ErrorOr<void> StraddleDialog::initUI() {
    const auto r = refs();
    ENG_TRY(lbl_title, r.need<eng::ui::Text>("lbl_title"));
    ENG_TRY(text_content, r.need<eng::ui::Text>("text_content"));
    ENG_TRY(lbl_time, r.need<eng::ui::Text>("lbl_time"));
    ENG_TRY(btn_straddle, r.need<eng::ui::Button>("btn_straddle"));
    ENG_TRY(btn_pass, r.need<eng::ui::Button>("btn_pass"));
    using D = StraddleDialog;
    addButtonEvent(btn_straddle.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.answer(1); }));
    addButtonEvent(btn_pass.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.answer(0); }));
    lbl_title->setString(table::text("straddle_title"));
    btn_straddle->setTitleText(table::text("straddle_btn_yes"));
    btn_pass->setTitleText(table::text("straddle_btn_no"));
    return {};
}

void StraddleDialog::initWithData(const std::any& data) {
    using D = StraddleDialog;
    const StraddleDialogData* offer = offerOf(data);
    const StraddleDialogData shown = offer ? *offer : StraddleDialogData{};
    if (_asks) {
        text_content->setString(table::textFormat("straddle_ask", {Util::getFormatNumber(shown.amount.value_or(0))}) +
                                "\n" + table::text("struddle_tip_desc_7"));
    } else {
        text_content->setString(table::text("straddle_wait_other"));
    }
    btn_straddle->setVisible(_asks);
    btn_pass->setVisible(_asks);
    // The seconds the table waits; at 0 the offer is over for the table too.
    _left = std::max(0, shown.delayTime);
    lbl_time->setString(std::to_string(_left));
    runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(1.0f), eng::CallFunc::create(bindSelf<D>([](D& d) { d.tick(); })))));
}

void StraddleDialog::changeStyle() {
    DialogBase::changeStyle();
    styleWidget("line_1", "img_line");
    styleWidget(btn_straddle, "global_btn_nor");
    styleWidget(btn_pass, "global_btn_cancel");
}

void StraddleDialog::tick() {
    _left = std::max(0, _left - 1);
    lbl_time->setString(std::to_string(_left));
    if (_left == 0) close();
}

void StraddleDialog::answer(int straddle) {
    if (!_asks) return;
    // Cleared before the dispatch, so a second tap returns at the check above and the choice goes
    // out once.
    _asks = false;
    table::bus().dispatch<ET::SET_STRADDLE_REQ>(SetStraddleReqArgs{straddle});
    close();
}

}  // namespace rarov
