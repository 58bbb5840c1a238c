// The notice of the all-in decision ("RiskTips"): the players who do not decide see what the
// leader is doing with the running countdown (`MAIN`); the table sees the purchase (`NOTIME`) and
// each claim (`PEIFU`), an agreed division of the pot (`POROCOL`), agreed runs (`MULTICARD_TIP`)
// and each run's result (`MULTICARD_BILL`). The kind comes with the record; one notice is open at
// a time; a kind outside these shows the empty frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modules/game/normalgame/riskcontrol/components/RiskLayer.h"

namespace eng::ui {
class Widget;
class Text;
}  // namespace eng::ui

namespace rarov {

class RiskTips : public RiskLayer {
public:
    static constexpr const char* TAG = "RiskTips";
    static constexpr int kNickWidth = 10;
    static constexpr float kHeadWidth = 80;
    static constexpr float kRowGap = 2;
    static constexpr float kSmallFont = 22;
    // The division's ratio sits this far below the middle of its group.
    static constexpr float kRatioBelow = 15;
    // Where a run's amount starts in its group.
    static constexpr eng::Vec2 kRunAmountAt{2, 32};
    static constexpr const char* kRichName = "rich_line";

    void chanageTimeLabel(std::optional<int> seconds, bool restart) override;
    void timeOutHandler() override;

    int kind() const { return _kind; }
    std::shared_ptr<eng::ui::Widget> widgetNamed(const std::string& name) const;
    // A widget of one group (the groups share names).
    std::shared_ptr<eng::ui::Widget> inGroup(const std::string& group, const std::string& name) const;
    // Whether a tap on the waiting notice opens the leader's panel as a read-only copy.
    bool opensCopy() const { return !_copyName.empty(); }

protected:
    RiskTips(const RiskLayerParams& p, std::weak_ptr<RiskLayerHost> host) : RiskLayer(p, std::move(host)) {}
    friend class RiskLayer;
    eng::ErrorOr<void> init() override;

private:
    void createHeadTips();
    void createBuyInsuranceTips();
    void createInsuranceResultTips();
    void createProtolTips();
    void createMutipleCardTips();
    void createMutipleResultTips();
    void fillLeader();
    // A head and nick of one player; with `needAll` only when nick, portrait and sex are all
    // known, otherwise whatever of them is.
    void fillHead(const std::string& headName, const std::string& nickName, const std::optional<std::string>& nickText,
                  const std::optional<std::string>& portrait, std::optional<int> sex, bool needAll = true);
    void addRichLine(const std::string& group, const std::string& text, eng::Vec2 at, eng::Vec2 anchor);
    void tapped();
    std::shared_ptr<eng::ui::Widget> showGroup(const std::string& name);
    // Sets each text and places the labels left to right from x = 2.
    void row(const std::string& group, const std::vector<std::pair<std::string, std::string>>& labels,
             std::optional<float> fontSize = std::nullopt);

    std::shared_ptr<eng::ui::Widget> gui;
    std::string guiFile;
    std::shared_ptr<eng::ui::Widget> panel_tips;
    std::shared_ptr<eng::ui::Text> lbl_time;
    int _kind = 0;
    std::string _copyName;
};

}  // namespace rarov
