// The insurance controller's view over the table view: it keeps the insurance layers by name (at
// most one of each), runs the decision's one countdown and hands each value to the open layers,
// calls their time-out hooks when it runs out, pauses and resumes it, and carries out the steps
// that need the table view. The countdown is a repeating action on a child node and every wait is
// an action on the view, so nothing of it outlives the table view.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/TableEventArgs.h"
#include "framework/vc/IView.h"
#include "modules/game/normalgame/riskcontrol/RiskTable.h"
#include "modules/game/normalgame/riskcontrol/components/RiskLayer.h"

namespace google::protobuf {
class Message;
}

namespace rarov {

class RiskView : public IView, public RiskLayerHost {
public:
    static constexpr const char* TAG = "RiskView";
    static constexpr int RISKORDER = 1000;
    static constexpr float kClaimWait = 1.0f;
    static constexpr float kNoNeedWait = 0.1f;
    static constexpr float kNoNeedReasonWait = 0.8f;

    static std::shared_ptr<RiskView> create(std::shared_ptr<RiskTable> table);

    // The table view's operations; the table is kept from the controller's making.
    void setParentView() {}
    void addRiskLayerByName(RiskLayerParams params);
    void removeRiskLayerByName(const std::optional<RiskLayerParams>& params = std::nullopt);
    void beginCountDown(std::optional<int> seconds, bool restart);
    void endCountDown();
    void addDelayTime(std::optional<int> seconds);
    void pauseRiskAction();
    void resueRiskAction(std::optional<int> time);
    void resetSomeData(std::optional<int> resumeTimer = std::nullopt);
    void showRealAction();
    void refusePotocol();
    void hideOpTurnsBt();
    void popRiskAfterCollectChips(std::function<void()> step, std::vector<RiskTable::ShownHand> players);
    void claimInsurance(const google::protobuf::Message& notice);
    void checkNoNeedBuyInsurance(const NoNeedBuyInsuranceArgs& args);

    // RiskLayerHost
    int countdownLeft() const override { return leftTime; }
    bool hasLayerClass(const std::string& name) const override { return _listName.count(name) > 0; }

    // The open layer of a name; null when none is open.
    std::shared_ptr<RiskLayer> layer(const std::string& name) const;
    std::vector<std::string> openNames() const;
    bool isPaused() const { return pauseStatus; }
    bool isCounting() const;

private:
    explicit RiskView(std::shared_ptr<RiskTable> table);
    void init();
    void tick();
    void addHandCards(const std::string& name, RiskLayer& layer);
    // The open layers, in the order they opened; the copy lets a hook close layers.
    std::vector<std::shared_ptr<RiskLayer>> openLayers() const;

    std::map<std::string, RiskLayer::Factory> _listName;
    std::vector<std::pair<std::string, std::shared_ptr<RiskLayer>>> _slots;
    int leftTime = 0;
    bool pauseStatus = false;
    int pauseTime = 0;
    std::shared_ptr<eng::Node> _timeNode;
    std::shared_ptr<RiskTable> _table;
};

}  // namespace rarov
