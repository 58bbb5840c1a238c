// The view of the table prompts: the middle box with a status text (waiting for the owner, paused,
// settling, a tournament's status), optionally followed by a countdown, and the relay of the top
// prompt to the global marquee, which the table does not draw itself.
//
// The box stays until a new text replaces it, it is hidden, or its countdown or delay ends; at
// most one countdown or delayed hide runs, the one of the latest call.
#pragma once

#include <memory>
#include <string>

#include "common/TableEventArgs.h"
#include "eng/ErrorOr.h"
#include "eng/WeakFactory.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"
#include "framework/vc/IView.h"

namespace rarov {

class PromptView : public IView {
public:
    static constexpr const char* TAG = "PromptView";
    // The height of one line of the middle box.
    static constexpr float lineHeight = 80;
    // The font size a text is measured at, and the one `setsize` asks for.
    static constexpr float kMeasureFontSize = 24;
    static constexpr float kSmallFontSize = 22;
    static constexpr float kDesignHeight = 1334;

    // Null, with the reason, when the layout or one of its widgets is missing.
    static eng::ErrorOr<std::shared_ptr<PromptView>> create();
    ~PromptView() override;

    // Hands the notice to the marquee.
    void topTipsGoBroadcast(const PromptTopArgs& args);
    // Shows or replaces the middle box.
    void updatePromptMid(const PromptMidArgs& args);
    void hidePromptMid();

    // The countdown's text of `seconds`: minutes and seconds ("02:05"); from 100 hours on the
    // whole clock, which then is wider.
    static std::string countdownText(double seconds);

    const std::shared_ptr<eng::ui::Widget>& panelMid() const { return panel_mid; }
    const std::shared_ptr<eng::ui::Widget>& background() const { return img_bg_mid; }
    const std::shared_ptr<eng::ui::Text>& content() const { return lbl_content_mid; }
    // The text's wrap width.
    float width = 0;

private:
    PromptView() = default;
    eng::ErrorOr<void> init();
    void centre();
    void tick();

    std::shared_ptr<eng::ui::Widget> _gui;
    std::shared_ptr<eng::ui::Widget> panel_mid;
    std::shared_ptr<eng::ui::Widget> img_bg_mid;
    std::shared_ptr<eng::ui::Text> lbl_content_mid;
    std::shared_ptr<eng::ui::Widget> panel_top;
    std::string _content;
    double _left = 0;
    eng::WeakFactory<PromptView> _weak{this};
};

}  // namespace rarov
