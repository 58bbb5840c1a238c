// The panel over my seat while the server plays for me (auto play). A tap anywhere on it, or on
// its one button, asks to play again myself; it sends nothing itself, and what it shows follows
// the server's notices through the table view.
#pragma once

#include <memory>

#include "eng/Node.h"
#include "eng/ui/Button.h"
#include "eng/ui/Layout.h"
#include "eng/ui/Text.h"

namespace rarov {

class AutoPlay : public eng::Node {
public:
    static constexpr const char* TAG = "AutoPlay";
    static constexpr float kWidth = 150;
    static constexpr float kHeight = 70;
    static constexpr float kFontSize = 20;
    // The label's centre, left of the play mark.
    static constexpr float kLabelX = 54;

    static std::shared_ptr<AutoPlay> create();

    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    // Dispatches the request to leave auto play.
    void comeBack();

    eng::ui::Layout* touchArea() const { return _touch.get(); }
    eng::ui::Button* button() const { return _button.get(); }
    eng::ui::Text* label() const { return _label.get(); }

private:
    AutoPlay() = default;

    std::shared_ptr<eng::ui::Layout> _touch;
    std::shared_ptr<eng::ui::Button> _button;
    std::shared_ptr<eng::ui::Text> _label;
};

}  // namespace rarov
