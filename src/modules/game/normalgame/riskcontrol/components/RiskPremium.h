// The premium rules of an insurance purchase, without widgets: from the offer, the room's odds
// and the outs selected, the premium range, the premium a slider position stands for, the payout,
// the break-even and equal-profit amounts, the system-back amount for outs left out, what a
// purchase or a time-out sends, and the fraction relayed to the other players.
//
// Amounts are whole chips in doubles and odds are doubles; each formula that involves the odds
// runs in the written order (the file is built without floating-point contraction, so every
// build gives the same chips). The slider's fraction is held as its integer step of
// 1 / CONSTANT_RATE, and the step-to-chips mapping is done on that step exactly: in doubles
// 0.58 x 100 is 57.99..., which would floor a whole chip away, and the leader's and the
// watchers' copies must show one premium from one relayed step.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rarov {

class RiskPremium {
public:
    static constexpr const char* TAG = "RiskPremium";

    // What the rules take from the offer when the panel is built.
    struct Offer {
        double pot = 0;    // the pot that is insured (the last entry of the offer's pots)
        double stake = 0;  // the leader's chips in the pot
        bool mustBuy = false;
        double carryMin = 0;
        std::optional<double> serverMax;
        int totalOuts = 0;
        std::optional<double> baoben;  // shown until the first recomputation with odds
        std::optional<double> dengli;
    };
    // The odds of an outs count; the number of board cards.
    using OddsFn = std::function<double(int outs)>;
    using BoardFn = std::function<int()>;

    // What a purchase, a deal-now or a time-out sends.
    struct Purchase {
        std::int64_t order_gold = 0;
        std::int64_t claim_gold = 0;
        int bought = 0;
        std::int64_t system_back = 0;
        // A purchase needs an out selected and a premium above 0.
        bool sendable = false;
    };

    RiskPremium(Offer offer, OddsFn odds, BoardFn board);

    // The opening range with every out selected, then fraction 0 (`intSlider`).
    void intSlider();
    // The range and the amounts after a change of fraction or selection (`handlerChosedEvent`).
    void handlerChosedEvent();
    // Sets the fraction (`selectToPercent`); answers the provisional premium, clamped to the
    // range, which decides only the buy button's look.
    double selectToPercent(double p);
    // The whole-chip snap of a fraction (`caculatePercent`).
    double caculatePercent(double f) const;

    // Gestures: a drag to a fraction (unsnapped); its release; a tap on the track (false when
    // ignored); a preset amount; a new count of selected outs.
    void drag(double p) { selectToPercent(p); }
    void release();
    bool tapTrack(double p);
    void handlerBaoBenDenLi(double amount);
    void changeSelection(int outs);

    // The system-back amount for the outs left out (`autoBuyHandler`).
    void autoBuyHandler();
    // The odds as shown: one decimal when fractional, else whole (`chansformRate`).
    std::string chansformRate() const;
    // The amounts sent when the panel ends by a button (`buy` or not) or by the time-out.
    Purchase handlerClickBuyInsurance(bool buy, bool timeOut) const;
    // The relayed fraction: the slider's integer step.
    std::int64_t relayStep() const { return _step; }
    // A relayed selection applied in a watcher's copy (`showInsuranceAction`).
    void showInsuranceAction(std::int64_t orderGold, int outs);

    double fraction() const { return static_cast<double>(_step) / kRate; }
    std::int64_t step() const { return _step; }
    double carryMin() const { return _carryMin; }
    double carryMax() const { return _carryMax; }
    double carryOff() const { return _carryOff; }
    double maxValue() const { return _maxValue; }
    double premium() const { return _chipSelected; }
    double payout() const { return _payout; }
    double baoBen() const { return _coinBaoBen; }
    double dengLi() const { return _coinDengLi; }
    bool baoBenUsable() const { return _baoBenUsable; }
    bool dengLiUsable() const { return _dengLiUsable; }
    // The equal-profit amount as shown: "--" while the odds are below 1.
    bool dengLiShown() const { return _dengLiShown; }
    double autoBuy() const { return _autoBuy; }
    // Outs left out and their odds, for the tip line; shown only while some are left out and
    // the leader need not buy all.
    int uncoveredOuts() const { return _offer.totalOuts - _outsNum; }
    double uncoveredOdds() const { return odds(uncoveredOuts()); }
    bool tipShown() const { return !_offer.mustBuy && uncoveredOuts() > 0; }
    bool sliderEnabled() const { return _carryOff > 0; }
    int outsNum() const { return _outsNum; }
    double oddsNum() const { return _oddsNum; }
    double totalOdds() const { return _totalOdds; }
    const Offer& offer() const { return _offer; }

private:
    static constexpr double kRate = 100000000.0;

    double odds(int outs) const;
    int board() const { return _board ? _board() : 0; }
    // The range of steps 2.1 to 2.4.
    void range();
    // The premium of a step (step 2.5): whole-chip snapped when the range is small.
    double chipsOf(std::int64_t step) const;
    // The whole chip a step snaps to, and the step that stands for a whole chip.
    double snappedChips(std::int64_t step) const;
    std::int64_t stepOfChips(double chips, bool up) const;
    std::int64_t stepOf(double p) const;

    Offer _offer;
    OddsFn _odds;
    BoardFn _board;
    int _outsNum = 0;
    double _oddsNum = 0;
    double _totalOdds = 0;
    double _carryMin = 0;
    double _carryMax = 0;
    double _carryOff = 0;
    double _maxValue = 0;
    std::int64_t _step = 0;
    double _chipSelected = 0;
    double _payout = 0;
    double _coinBaoBen = 0;
    double _coinDengLi = 0;
    bool _baoBenUsable = false;
    bool _dengLiUsable = false;
    bool _dengLiShown = true;
    double _autoBuy = 0;
};

}  // namespace rarov
