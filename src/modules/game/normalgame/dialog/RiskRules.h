// The rules dialog ("riskrules"): three tabs of pictures, the ranking of hands, the insurance
// rules and the play rules of the table's game type. An audit desk shows the ranking alone. It
// sends nothing and handles no event.
#pragma once

#include <array>
#include <memory>

#include "modules/game/normalgame/dialog/DialogBase.h"

namespace eng::ui {
class ImageView;
class Text;
}  // namespace eng::ui

namespace rarov {

class RiskRules : public DialogBase {
public:
    static constexpr const char* TAG = "RiskRules";
    static constexpr int kTabCount = 3;

    struct Tab {
        std::shared_ptr<eng::ui::Widget> button;
        std::shared_ptr<eng::ui::Text> title;
        std::shared_ptr<eng::ui::Widget> line;
        std::shared_ptr<eng::ui::Widget> panel;
    };

    // Tab 1 the ranking, 2 the insurance rules, 3 the play rules; any other number does nothing.
    void selectTab(int index);
    int curSelIndex = 1;
    const Tab& tab(int index) const { return tbTab.at(static_cast<std::size_t>(index - 1)); }

protected:
    explicit RiskRules(const DialogOpenParams& params) : DialogBase(params) {}
    friend class DialogBase;

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile) override;
    eng::ErrorOr<void> init(const DialogOpenParams& params) override;
    eng::ErrorOr<void> initUI() override;
    void initOthers();
    void initEvent();
    void initLocalUITxt();
    void changeUIStyle() {}

private:
    std::array<Tab, kTabCount> tbTab;
    std::shared_ptr<eng::ui::Text> lbl_title;
};

}  // namespace rarov
