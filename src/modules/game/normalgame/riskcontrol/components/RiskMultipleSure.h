// The agreement box ("RiskMultipleSure"): the players of the decision other than the leader agree
// to run the rest of the board the proposed number of times, or refuse. The box counts down on its
// own, alarming near the end, and refuses by itself when the time is up; the timer runs on the box,
// so it ends with it. An answer is sent once and the box closes.
#pragma once

#include <memory>
#include <string>

#include "modules/game/normalgame/riskcontrol/components/RiskLayer.h"

namespace eng::ui {
class Widget;
class Text;
}  // namespace eng::ui

namespace rarov {

class RiskMultipleSure : public RiskLayer {
public:
    static constexpr const char* TAG = "RiskMultipleSure";
    enum ChoseType { REFUSE = 0, ACCEPTED = 1 };
    // The start value when the proposal gives no time.
    static constexpr int DEFAULTTIME = 10;

    int secondsLeft() const { return totalTime; }
    std::shared_ptr<eng::ui::Widget> widgetNamed(const std::string& name) const;

protected:
    RiskMultipleSure(const RiskLayerParams& p, std::weak_ptr<RiskLayerHost> host) : RiskLayer(p, std::move(host)) {}
    friend class RiskLayer;
    eng::ErrorOr<void> init() override;

private:
    void initLocalUITxt();
    void changeStyle();
    void startTimer();
    void tick();
    void showTime();
    void answer(ChoseType choice);

    std::shared_ptr<eng::ui::Widget> gui;
    std::string guiFile;
    std::shared_ptr<eng::ui::Text> lbl_agreetime;
    int totalTime = DEFAULTTIME;
    bool _answered = false;
};

}  // namespace rarov
