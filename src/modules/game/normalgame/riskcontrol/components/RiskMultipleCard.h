// The multi-run panel ("RiskMultipleCard"): the leader picks two or three runs of the rest of the
// board and proposes them, goes back to the choice, or deals at once. Each pick is relayed through
// the server, and the read-only copy that other players open from their notice follows it. After
// the proposal the panel waits for the others; a refusal brings the pick back.
#pragma once

#include <memory>

#include "modules/game/normalgame/riskcontrol/components/RiskBase.h"

namespace eng::ui {
class Button;
class CheckBox;
class RichText;
}  // namespace eng::ui

namespace rarov {

class RiskMultipleCard : public RiskBase {
public:
    static constexpr const char* TAG = "RiskMultipleCard";
    static constexpr int kDivideCount = 100;
    // The pot line's area, and its font size.
    static constexpr float kPotLineWidth = 600;
    static constexpr float kPotLineHeight = 200;
    static constexpr float kPotLineFont = 24;
    static constexpr float kPlaceWait = 0.001f;
    static constexpr const char* kPotLineName = "rich_pot_line";

    void timeOutHandler() override;
    void showInsuranceAction() override;
    // The refusal of the proposal: back to the chosen count.
    void afterClickSureHandler() override;
    // True: the waiting look after the proposal is sent.
    void afterClickSureHandler(bool waiting);

    int chosenCount() const { return multicard_count; }

protected:
    RiskMultipleCard(const RiskLayerParams& p, std::weak_ptr<RiskLayerHost> host) : RiskBase(p, std::move(host)) {}
    friend class RiskLayer;

    eng::ErrorOr<void> initUI() override;
    void initLocalUITxt() override;
    void initData() override;
    void initEvent() override;
    bool appliesRelayAtBuild() const override { return true; }
    void showDelayPrice() override;

private:
    void onlyOneWayHandler();
    void chooseCount(int count);
    void selectBox(int count);
    // BUY proposes the runs, NOTBUY deals now; false when nothing was sent.
    bool clickSureFenChi(int choice);
    void dealNow();
    void showStatus(const std::string& key, bool waiting);
    void showBoxesInPlace();
    void createPotLine();

    int multicard_count = 0;
    bool _ended = false;
    std::shared_ptr<eng::ui::Widget> btn_othermethod, btn_zhijiefapai, panel4, panel1;
    std::shared_ptr<eng::ui::Button> btn_sure;
    std::shared_ptr<eng::ui::CheckBox> checkbox_twice, checkbox_third;
    std::shared_ptr<eng::ui::Text> lbl_wait, lbl_buslv;
    eng::Vec2 _twicePlace, _thirdPlace;
};

}  // namespace rarov
