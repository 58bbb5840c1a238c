// The insurance purchase panel ("RiskBuyInsurance"): the leader picks which of the outs behind to
// insure and how much premium to pay, buys, or lets the hand be dealt. Every change the leader
// makes is relayed through the server, and the read-only copy that other players open follows it.
// Under must-buy the outs are fixed and the countdown's end buys the minimum.
#pragma once

#include <memory>
#include <vector>

#include "modules/game/normalgame/riskcontrol/components/RiskBase.h"
#include "modules/game/normalgame/riskcontrol/components/RiskPremium.h"

namespace eng::ui {
class CheckBox;
}

namespace rarov {

class RiskBuyInsurance : public RiskBase {
public:
    static constexpr const char* TAG = "RiskBuyInsurance";
    // The tag of the selection mark on each out card.
    static constexpr int CARDTAG = 100;
    static constexpr bool DEFAULTALLCHOSE = true;

    void timeOutHandler() override;
    void showInsuranceAction() override;

    const RiskPremium& premium() const { return *_rules; }
    const std::vector<int>& selected() const { return d_ValueArr; }
    const std::vector<std::shared_ptr<Card>>& onlyOutCards() const { return onlyOutCardsArr; }
    const std::vector<std::shared_ptr<Card>>& equalCards() const { return equalCardsArr; }
    static bool isMarked(const Card& card);
    // Gestures, as the touches run them.
    void handlerCardClick(Card& card);
    void handlerCheckBox(bool ticked);
    void dragTo(float knobX);
    void endDrag();
    void tapTrackAt(float x);

protected:
    RiskBuyInsurance(const RiskLayerParams& p, std::weak_ptr<RiskLayerHost> host) : RiskBase(p, std::move(host)) {}
    friend class RiskLayer;

    eng::ErrorOr<void> initUI() override;
    void initLocalUITxt() override;
    void initData() override;
    void initEvent() override;
    bool appliesRelayAtBuild() const override { return true; }
    void changeStyle() override;

private:
    bool mustBuy() const;
    void onlyOneWayHandler();
    void choseAll();
    void mark(Card& card, bool on);
    void recount();
    void afterSelection();
    void afterFraction(double provisional);
    void showAmounts();
    void placeKnob();
    void preset(bool baoben, const std::shared_ptr<eng::ui::Widget>& button);
    void sendSeletedCard();
    void handlerClickBuyInsurance(bool buy, bool timeOut);
    void lockBox();

    std::unique_ptr<RiskPremium> _rules;
    std::vector<int> d_ValueArr;
    std::vector<std::shared_ptr<Card>> onlyOutCardsArr;
    std::vector<std::shared_ptr<Card>> equalCardsArr;
    std::shared_ptr<eng::ui::Widget> btn_slider, panel_switch, btn_baoben, btn_dengli, choose, btn_sure,
        btn_othermethod, btn_zhijiefapai, panelbuttom3;
    std::shared_ptr<eng::ui::CheckBox> checkbox;
    std::shared_ptr<eng::ui::Text> lbl_payrate, lbl_putinmoney, lbl_paymoney, lbl_twicecoin, lbl_thridcoin,
        lbl_surecoin, lbl_outstips, lbl_wait;
    float _start = 0;
    float _length = 0;
    float _pressKnobX = 0;
    float _pressTouchX = 0;
    bool _ended = false;
};

}  // namespace rarov
