// The straddle offer of a hand ("straddle"). When the straddle is mine to take it asks with the
// amount and the seconds left, and a tap on either button answers (SET_STRADDLE_REQ, which the
// table controller sends) and closes it; when another seat decides, it only says so while the
// seconds run. It never starts the deal: the table deals on the second start push or when its own
// wait is over, and closes the dialog then.
//
// Modal while it asks, so that no stray tap on the table answers for the player; the waiting form
// closes on a tap anywhere.
#pragma once

#include <memory>

#include "common/TableEventArgs.h"
#include "modules/game/normalgame/dialog/DialogBase.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

namespace rarov {

class StraddleDialog : public DialogBase {
public:
    static constexpr const char* TAG = "StraddleDialog";

    const std::shared_ptr<eng::ui::Text>& content() const { return text_content; }
    const std::shared_ptr<eng::ui::Text>& secondsLeft() const { return lbl_time; }
    const std::shared_ptr<eng::ui::Button>& straddleButton() const { return btn_straddle; }
    const std::shared_ptr<eng::ui::Button>& passButton() const { return btn_pass; }
    bool asks() const { return _asks; }

protected:
    explicit StraddleDialog(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    void initModel(const std::any& data) override;
    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> initUI() override;
    void initWithData(const std::any& data) override;
    void changeStyle() override;

private:
    void answer(int straddle);
    void tick();

    std::shared_ptr<eng::ui::Text> lbl_title;
    std::shared_ptr<eng::ui::Text> text_content;
    std::shared_ptr<eng::ui::Text> lbl_time;
    std::shared_ptr<eng::ui::Button> btn_straddle;
    std::shared_ptr<eng::ui::Button> btn_pass;
    bool _asks = false;
    int _left = 0;
};

}  // namespace rarov
