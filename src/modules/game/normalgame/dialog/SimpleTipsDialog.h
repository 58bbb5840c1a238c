// The shared confirm box ("simpleTipsDialog"): a title, a message and one or two buttons, each
// running its callback before the box closes. The manager keeps one box at a time: a second
// request while one is open is dropped with its callbacks, and the open box stands above every
// other dialog.
#pragma once

#include <functional>
#include <memory>

#include "modules/game/normalgame/dialog/DialogBase.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

namespace rarov {

class SimpleTipsDialog : public DialogBase {
public:
    static constexpr const char* TAG = "SimpleTipsDialog";

    const std::shared_ptr<eng::ui::Text>& title() const { return lbl_title; }
    const std::shared_ptr<eng::ui::Text>& content() const { return text_content; }
    const std::shared_ptr<eng::ui::Button>& okButton() const { return btn_ok; }
    const std::shared_ptr<eng::ui::Button>& cancelButton() const { return btn_cancel; }

protected:
    explicit SimpleTipsDialog(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void initLocalUITxt();
    void initWithData(const std::any& data) override;

private:
    std::shared_ptr<eng::ui::Text> lbl_title;
    std::shared_ptr<eng::ui::Text> text_content;
    std::shared_ptr<eng::ui::Button> btn_ok;
    std::shared_ptr<eng::ui::Button> btn_cancel;
    std::shared_ptr<eng::ui::Widget> dialog_bg_9scale;
    std::function<void()> _sureCb;
    std::function<void()> _cancelCb;
};

}  // namespace rarov
