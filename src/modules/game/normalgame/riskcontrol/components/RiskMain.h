// The choice panel of the leader ("RiskMain"): insure the pot, run the rest of the board several
// times (when the room and the offer allow it) or deal at once, under the shared countdown with
// the paid delay. A choice is sent and the panel closes at once; the server's notice opens what
// follows. A refused choice toasts the server's text and, while the countdown still runs, the
// choice is offered again.
#pragma once

#include <array>
#include <memory>

#include "modules/game/normalgame/riskcontrol/components/RiskBase.h"

namespace rarov {

class RiskMain : public RiskBase {
public:
    static constexpr const char* TAG = "RiskMain";
    // The options, 1 to 3 on offer (insurance, runs, deal now) and 4 to 6 the same not on offer.
    static constexpr int kOptions = 6;

    void timeOutHandler() override;
    // Option n (1 to 6) as laid out.
    const std::shared_ptr<eng::ui::Widget>& option(int n) const { return _options.at(static_cast<std::size_t>(n - 1)); }
    // Whether option 1 to 3 is on offer.
    bool onOffer(int n) const;

protected:
    RiskMain(const RiskLayerParams& p, std::weak_ptr<RiskLayerHost> host) : RiskBase(p, std::move(host)) {}
    friend class RiskLayer;

    eng::ErrorOr<void> initUI() override;
    void initLocalUITxt() override;
    void initData() override;
    void initEvent() override;

private:
    void choose(int type);

    std::array<std::shared_ptr<eng::ui::Widget>, kOptions> _options;
    bool _sent = false;
};

}  // namespace rarov
