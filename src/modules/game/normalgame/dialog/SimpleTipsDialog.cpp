/*
 * Asks the player to confirm or cancel and runs the matching callback. initUI binds the widgets
 * and sets default texts; initWithData must come after it, as it overwrites those texts with the
 * caller's and stores the callbacks that the buttons read when tapped.
 */
#include "modules/game/normalgame/dialog/SimpleTipsDialog.h"

#include "common/ET.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"

namespace rarov {

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> SimpleTipsDialog::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("jsonSimpleTipsDialog");
}

eng::ErrorOr<void> SimpleTipsDialog::initUI() {
    const auto r = refs();
    ENG_TRY(lbl_title, r.need<eng::ui::Text>("lbl_title"));
    ENG_TRY(text_content, r.need<eng::ui::Text>("text_content"));
    ENG_TRY(btn_ok, r.need<eng::ui::Button>("btn_ok"));
    ENG_TRY(btn_cancel, r.need<eng::ui::Button>("btn_cancel"));
    ENG_TRY(dialog_bg_9scale, r.need("dialog_bg_9scale"));
    using D = SimpleTipsDialog;
    // The callback runs first: a box it asks for is dropped while this one is still open.
    addButtonEvent(btn_ok.get(), bindSelf<D>([](D& d, eng::ui::Widget*) {
                       // The local copy keeps the function alive while it runs, even if the member
                       // changes meanwhile. An empty callback is skipped and the box just closes.
                       auto cb = d._sureCb;
                       if (cb) cb();
                       d.close();
                   }));
    addButtonEvent(btn_cancel.get(), bindSelf<D>([](D& d, eng::ui::Widget*) {
                       auto cb = d._cancelCb;
                       if (cb) cb();
                       d.close();
                   }));
    initLocalUITxt();
    return {};
}

void SimpleTipsDialog::initLocalUITxt() {
    lbl_title->setString(table::text("mtt_simple_tips_title"));
    btn_ok->setTitleText(table::text("game205"));
    btn_cancel->setTitleText(table::text("dialog_simple_tips_btn_cancel_title"));
}

// Data of another type counts as an empty request: the default texts stay and no callback is set.
void SimpleTipsDialog::initWithData(const std::any& data) {
    const auto* found = std::any_cast<SimpleTipsData>(&data);
    const SimpleTipsData tips = found ? *found : SimpleTipsData{};
    _sureCb = tips.sureCb;
    _cancelCb = tips.cancelCb;
    if (tips.title) lbl_title->setString(*tips.title);
    if (tips.content) text_content->setString(*tips.content);
    if (tips.is_only) {
        btn_cancel->setVisible(false);
        // Centres the lone button: on a background 600 wide it goes to x = 300.
        btn_ok->setPositionX(dialog_bg_9scale->getContentSize().width / 2);
    }
    if (tips.strLeftBtn) btn_cancel->setTitleText(*tips.strLeftBtn);
    if (tips.strRightBtn) btn_ok->setTitleText(*tips.strRightBtn);
    // Comes last, so it wins over a caller's strRightBtn.
    if (tips.isOpen) btn_ok->setTitleText(table::text("open_app"));
}

}  // namespace rarov
