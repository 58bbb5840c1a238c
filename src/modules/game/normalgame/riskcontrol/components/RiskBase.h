// The base of the decision panels (the choice, multi-run and purchase panels): the offer's pot,
// board, outs and players, the countdown label with its alarm, and the paid delay of the decision.
// A subclass loads its layout with `loadGui` and sets the widget fields it has; the base reads
// only those that are set.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cache/desk/DeskRecords.h"
#include "modules/game/normalgame/riskcontrol/components/RiskLayer.h"

namespace eng::ui {
class Widget;
class Text;
class ListView;
}  // namespace eng::ui

namespace rarov {

class Card;

class RiskBase : public RiskLayer {
public:
    static constexpr const char* TAG = "RiskBase";
    // The seconds of the countdown at which the leader's phone alarms.
    static bool isAlarmSecond(int seconds);
    static constexpr int kVibrateMs = 500;

    void chanageTimeLabel(std::optional<int> seconds, bool restart) override;
    eng::Node* handCardLayer() const override;
    // A widget of the layout by name; null when there is none.
    std::shared_ptr<eng::ui::Widget> widgetNamed(const std::string& name) const;
    const std::shared_ptr<eng::ui::Widget>& root() const { return gui; }

protected:
    RiskBase(const RiskLayerParams& p, std::weak_ptr<RiskLayerHost> host) : RiskLayer(p, std::move(host)) {}

    // The build order every panel follows.
    eng::ErrorOr<void> init() override;
    eng::ErrorOr<void> loadGui(std::string_view resKey);
    // The widgets every panel's layout has: the delay button and its price, the countdown, the
    // outs' counts and the list of the players' hands.
    eng::ErrorOr<void> findBaseWidgets();
    virtual eng::ErrorOr<void> initUI() = 0;
    virtual void initLocalUITxt() {}
    virtual void initData();
    virtual void initEvent() {}
    // The multi-run and purchase panels apply the last relayed selection once built.
    virtual bool appliesRelayAtBuild() const { return false; }
    virtual void changeStyle();

    void createPublicCards();
    std::vector<std::shared_ptr<Card>> createCardsByLayoutData(const std::shared_ptr<eng::ui::Widget>& panel,
                                                               const std::vector<int>& values);
    void createHandCards();
    std::shared_ptr<eng::ui::Widget> createItem(const cache::RiskPlayer& player, bool leader);
    // The delay tap, and the price rule of the next delay.
    void delayTimeHandler();
    virtual void showDelayPrice();
    // k of the price rule: the delays used so far plus one; 0 when none is left.
    int nextDelay() const;

    cache::RiskNormalInfoPtr offer() const;
    bool isLeader() const;
    // The insured pot: the last of the offer's pots.
    static std::optional<std::int64_t> potOf(const cache::RiskNormalInfo& offer);

    std::shared_ptr<eng::ui::Widget> gui;
    std::string guiFile;
    std::shared_ptr<eng::ui::Text> lbl_coindichi;
    std::shared_ptr<eng::ui::Text> lbl_outschosednums;
    std::shared_ptr<eng::ui::Text> lbl_equalchosednums;
    std::shared_ptr<eng::ui::Text> lbl_CountDown;
    std::shared_ptr<eng::ui::Text> lbl_coincosttime;
    std::shared_ptr<eng::ui::Widget> btn_CostTime;
    std::shared_ptr<eng::ui::ListView> playcard_listview;
    int leftTime = 0;
};

}  // namespace rarov
