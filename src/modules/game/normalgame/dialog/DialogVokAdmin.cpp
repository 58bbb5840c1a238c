/*
 * Lets a room manager set three permission flags of one member and sends them to the game server.
 * initWithData stores the incoming flags twice, as the original and as the current choice, and
 * sets the check boxes from them. Each tap updates the current choice, and OK is usable only while
 * it differs from the original. OK sends all three flags in one request and closes without
 * waiting; a successful reply is announced on the event bus so that the list can refresh.
 */
#include "modules/game/normalgame/dialog/DialogVokAdmin.h"

#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "eng/ui/Button.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/Text.h"
#include "framework/Functions.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/components/WidgetSupport.h"
#include "modules/game/normalgame/dialog/DialogLooks.h"
#include "net/Net.h"
#include "runtime/Runtime.h"

namespace rarov {

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> DialogVokAdmin::createRoot(const std::optional<std::string>&) {
    return loadLayoutOf("jsonVokAdmin");
}

// The required widgets come first because the text setup and initWithData use them without null
// checks. One that is missing ends the setup with an error.
eng::ErrorOr<void> DialogVokAdmin::initUI() {
    const auto r = refs();
    using CB = eng::ui::CheckBox;
    ENG_TRY(cb_chat, r.need<CB>("cb_chat"));
    ENG_TRY(cb_sitdown, r.need<CB>("cb_sitdown"));
    ENG_TRY(cb_outroom, r.need<CB>("cb_outroom"));
    ENG_TRY(btn_ok, r.need<eng::ui::Button>("btn_ok"));
    ENG_TRY(btn_cancel, r.need<eng::ui::Button>("btn_cancel"));
    using D = DialogVokAdmin;
    for (const auto& box : {cb_chat, cb_sitdown, cb_outroom}) {
        // The tap handler runs before the box flips: the box is read after its own flip.
        box->addEventListener(
            bindSelf<D>([](D& d, eng::ui::CheckBox* b, eng::ui::CheckBoxEventType) { d.checkBoxEvent(*b); }));
    }
    addButtonEvent(btn_ok.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.handlerClick(); }));
    addButtonEvent(btn_cancel.get(), bindSelf<D>([](D& d, eng::ui::Widget*) { d.close(); }));
    initLocalUITxt();
    return {};
}

void DialogVokAdmin::initLocalUITxt() {
    const auto r = refs();
    looks::setTextOf(r, "lbl_title", table::text("game_vokadmin_txt"));
    for (const char* panel : {"panel_chat", "panel_sitdown", "panel_outroom"}) {
        // A panel or line that the layout lacks is skipped, so its text is simply not set.
        auto p = r.find(panel);
        if (!p) continue;
        for (const char* line : {"lbl_1", "lbl_2"}) {
            auto t = std::dynamic_pointer_cast<eng::ui::Text>(eng::ui::findWidget(p, line));
            if (!t) continue;
            // Panel and line names form the text key: panel_chat with lbl_1 gives
            // dialog_admin_one_panel_chat_lbl_1. Renaming a widget therefore also needs a new text
            // key.
            std::string key = std::string("dialog_admin_one_") + panel + "_" + line;
            t->setString(table::text(key));
        }
    }
    btn_cancel->setTitleText(table::text("game207"));
    btn_ok->setTitleText(table::text("game210"));
}

// Data of another type is ignored, and the boxes then show the values the members already hold. A
// flag absent from the data counts as 0.
void DialogVokAdmin::initWithData(const std::any& data) {
    const auto* d = std::any_cast<VokAdminData>(&data);
    if (d) {
        openid = d->openid;
        ori_chat = sel_chat = d->chat.value_or(0);
        ori_sit = sel_sit = d->sit.value_or(0);
        ori_enter = sel_enter = d->enter.value_or(0);
    }
    cb_chat->setSelected(sel_chat == 1);
    cb_sitdown->setSelected(sel_sit == 1);
    cb_outroom->setSelected(sel_enter == 1);
    // Nothing differs from the original yet, so there is nothing to send.
    setOkEnabled(false);
}

void DialogVokAdmin::checkBoxEvent(eng::ui::CheckBox& box) {
    const int v = box.isSelected() ? 1 : 0;
    if (&box == cb_chat.get()) sel_chat = v;
    if (&box == cb_sitdown.get()) sel_sit = v;
    if (&box == cb_outroom.get()) sel_enter = v;
    // All three are compared with the original, so undoing a change turns OK off again: chat going
    // 0, 1, 0 enables it and then disables it.
    setOkEnabled(sel_chat != ori_chat || sel_sit != ori_sit || sel_enter != ori_enter);
}

void DialogVokAdmin::setOkEnabled(bool enabled) {
    looks::setUsable(*btn_ok, enabled, "pureWhiteColor", "btnSureColor_Admin");
}

bool DialogVokAdmin::isOkEnabled() const { return btn_ok->isEnabled(); }

// Each path ends in close, also when nothing is sent because the user is not a manager or the
// desk, its command or the connection is absent.
void DialogVokAdmin::handlerClick() {
    const int chat = cb_chat->isSelected() ? 1 : 0;
    const int sit = cb_sitdown->isSelected() ? 1 : 0;
    const int enter = cb_outroom->isSelected() ? 1 : 0;
    auto desk = table::desk();
    const auto cmd = desk ? desk->getReqCmd(cache::DeskCmdKey::editUserPermsCmd) : std::nullopt;
    Runtime* rt = Runtime::peek();
    if (!table::isRoomManager()) {
        logw("a member's permissions are not edited: my uin neither created nor manages the room", TAG);
    } else if (cmd && rt && rt->gameNet) {
        NetRequest req;
        req.cmd = *cmd;
        // All three flags go out together, including those that were not changed.
        req.body = {{"user_perms", {{"chat", chat}, {"sit", sit}, {"enter", enter}}}};
        if (openid) req.body["openid"] = *openid;
        // The dialog is closed by now; the list is fetched again by the manager.
        req.callback = [](const NetReply& reply) {
            // The callback captures nothing from the dialog, so it can run after the dialog is
            // gone. Any other result code leaves the list as it is.
            if (reply.ret == 0) table::bus().dispatch<ET::UPDATE_ADMIN_LISTVIEW>();
        };
        rt->gameNet->send(std::move(req));
    }
    close();
}

void DialogVokAdmin::changeStyle() {
    DialogBase::changeStyle();
    styleWidget("img_chat", "img_stopvoice");
    styleWidget("img_sitdown", "img_stopsitdown");
    styleWidget("img_outroom", "img_stopin");
    for (const auto& box : {cb_chat, cb_sitdown, cb_outroom})
        looks::styleAs(box, CheckBoxStyleKey{"img_checkbox_nor", "img_checkbox_nor", "img_checkbox_checked"});
}

}  // namespace rarov
