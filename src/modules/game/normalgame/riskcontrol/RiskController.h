// The client side of the all-in decision (`RiskController`): it turns the server's thirteen
// insurance notices into the desk model's insurance records, drives the one countdown of its view
// and decides which layer each player sees: the leader its decision panel, the others the tip
// that says what the leader is doing. It also serves the local events that open and close the
// layers. It sends nothing itself; the panels do. Its handlers go with the table view.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "modules/game/normalgame/neighbours/SubControllers.h"
#include "modules/game/normalgame/riskcontrol/RiskTable.h"

namespace google::protobuf {
class Message;
}

namespace rarov {

struct RiskLayerParams;
class RiskView;

class RiskController : public TableInsurance {
public:
    static constexpr const char* TAG = "RiskController";
    // A decision shows at most this many players' hands.
    static constexpr std::size_t kMaxPlayers = 9;

    std::shared_ptr<RiskView> riskView() const;

protected:
    explicit RiskController(std::shared_ptr<RiskTable> table) : _table(std::move(table)) {}
    friend class IController;

    std::shared_ptr<IView> onInitView() override;
    void onInitModuleEvent() override;

private:
    using Message = google::protobuf::Message;
    void orderInfo(const Message& msg);
    void lingXian(const Message& msg);
    void typeNotify(const Message& msg);
    void actionNotify(const Message& msg);
    void divideOrMulticard(const Message& msg);
    void agreedDivide(const Message& msg);
    void mainNotify();
    void delayNotify(const Message& msg);
    void buyInsurance(const Message& msg);
    void claimInsurance(const Message& msg);
    void timeoutNotify();
    void noNeedNotify(const Message& msg);

    // Roads 1 and 2 up to the open step, which the table view runs once the bets are in.
    void reveal(const Message& msg, RiskLayerParams open);
    void openStep(int serial, std::optional<int> seconds, const RiskLayerParams& open);
    static std::vector<RiskTable::ShownHand> shownHands(const Message& msg);
    bool isLeader() const;
    void closeAll();
    void open(const RiskLayerParams& params);
    // The tip of a player who is not deciding.
    static RiskLayerParams waitingTip(const char* lbltype);

    std::shared_ptr<RiskTable> _table;
    // Each offer's open step runs once, however often the table view calls it.
    int _offerSerial = 0;
    int _openedSerial = 0;
};

}  // namespace rarov
