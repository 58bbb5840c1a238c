// The remark editor ("remark_set"): a private remark name (10 width units) and description (40)
// that I keep on another player. The remark goes to the host app, not to the game server; when the
// host reports it stored, the table's remark names, the open player card and the player's seat
// follow. Text comes from edit boxes, except on iOS, where the host's own keyboard types it.
//
// The editor closes on OK before the host answers, so each host call carries its own edit (name,
// description, openid and uin): two quick OKs cannot mix their answers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "modules/game/normalgame/dialog/DialogBase.h"

namespace eng::ui {
class Button;
class Text;
class TextField;
}  // namespace eng::ui

namespace rarov {

class RemarkNameSet : public DialogBase {
public:
    static constexpr const char* TAG = "RemarkNameSet";
    static constexpr int kNameUnits = 10;
    static constexpr int kDescUnits = 40;
    static constexpr float kHostCallDelay = 0.01f;
    static constexpr float kHostAnswerDelay = 0.02f;
    static constexpr float kEditFontSize = 15;

    // One edit on its way to the host.
    struct Edit {
        std::string name;
        std::string desc;
        std::string friendId;
        std::string groupId;
        std::optional<std::int64_t> uin;
    };

    void modify();
    void cancel();
    void setVirtualEditBox(int field);
    void remove() override;
    // What a typed text becomes in a field (1 name, 2 description): emoji dropped except on iOS,
    // cut to the field's width.
    std::string fieldText(int field, const std::string& typed) const;
    // The host's answer to one edit.
    static void onHostAnswer(const Edit& edit, int result);

    std::shared_ptr<eng::ui::TextField> editBox(int field) const { return field == 1 ? _nameBox : _descBox; }

protected:
    explicit RemarkNameSet(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void initWithData(const std::any& data) override;
    void initLocalUITxt();
    void createEditBox();
    void onHostText(const std::string& text);
    void showField(int field, const std::string& text);

private:
    std::string _friendId, _groupId;
    std::optional<std::int64_t> _uin;
    std::string _name, _desc;
    bool _nameEdited = false, _descEdited = false;
    int _inputField = 0;
    bool _isIos = false;
    bool _hooksHeld = false;
    std::shared_ptr<eng::ui::Text> lbl_holder1, lbl_holder2, lbl_hold_default_name, lbl_hold_default_desc;
    std::shared_ptr<eng::ui::Widget> img_box1, img_box2;
    std::shared_ptr<eng::ui::Button> btn_ok, btn_cancel;
    std::shared_ptr<eng::ui::TextField> _nameBox, _descBox;
};

}  // namespace rarov
