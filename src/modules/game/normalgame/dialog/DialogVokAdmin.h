// One member's room permissions ("vokadmin"): three check boxes (chat, sit down, enter the room)
// opened with what the server gave for the member. OK is enabled only while a box differs from
// that, and sends the edit itself (editUserPermsCmd of the desk's command map); a saved edit makes
// the manager fetch the member list again (UPDATE_ADMIN_LISTVIEW). A player who neither created
// nor manages the room sends nothing: the server stays the authority, but the client never asks.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "modules/game/normalgame/dialog/DialogBase.h"

namespace eng::ui {
class Button;
class CheckBox;
}  // namespace eng::ui

namespace rarov {

class DialogVokAdmin : public DialogBase {
public:
    static constexpr const char* TAG = "DialogVokAdmin";

    void checkBoxEvent(eng::ui::CheckBox& box);
    void handlerClick();

    bool isOkEnabled() const;
    int selChat() const { return sel_chat; }
    int selSit() const { return sel_sit; }
    int selEnter() const { return sel_enter; }

protected:
    explicit DialogVokAdmin(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void initLocalUITxt();
    void initWithData(const std::any& data) override;
    void changeStyle() override;
    void setOkEnabled(bool enabled);

private:
    std::optional<std::string> openid;
    int ori_chat = 0, ori_sit = 0, ori_enter = 0;
    int sel_chat = 0, sel_sit = 0, sel_enter = 0;
    std::shared_ptr<eng::ui::CheckBox> cb_chat, cb_sitdown, cb_outroom;
    std::shared_ptr<eng::ui::Button> btn_ok, btn_cancel;
};

}  // namespace rarov
