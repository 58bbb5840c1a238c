// The premium rules on their own: the range, the premium a slider position stands for, the
// payout, the presets, the amounts sent and the relayed step, on offers whose odds rows are
// given here (inputs of the cases, not the system's). A second table is computed exactly with
// integers, so the whole-chip snap and the 10^8 steps cannot drift from what a person would count.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "modules/game/normalgame/riskcontrol/components/RiskConstant.h"
#include "modules/game/normalgame/riskcontrol/components/RiskPremium.h"

namespace rarov::test {
namespace {

struct Room {
    std::map<int, double> odds;  // outs -> odds; 20 or more outs without a row give 0.5
    int board = 3;
};

RiskPremium rules(const RiskPremium::Offer& offer, const Room& room) {
    RiskPremium r(
        offer,
        [odds = room.odds](int n) {
            auto it = odds.find(n);
            if (it != odds.end()) return it->second;
            return n >= 20 ? 0.5 : 0.0;
        },
        [b = room.board] { return b; });
    r.intSlider();
    return r;
}

RiskPremium::Offer turnOffer(int outs = 8) {
    RiskPremium::Offer o;
    o.pot = 1000;
    o.stake = 400;
    o.totalOuts = outs;
    o.baoben = 90;
    o.dengli = 190;
    return o;
}

const Room kTurn{{{8, 4}, {6, 5}, {2, 16}}, 3};

TEST(RiskPremiumTest, TheCasesOfTheRules) {
    // All outs on the turn: the odds cap binds below the turn's third of the pot.
    auto r = rules(turnOffer(), kTurn);
    EXPECT_EQ(r.carryMax(), 250);
    r.selectToPercent(0.5);
    EXPECT_EQ(r.premium(), 125);
    EXPECT_EQ(r.payout(), 500);
    EXPECT_EQ(r.baoBen(), 100);
    EXPECT_EQ(r.dengLi(), 200);
    EXPECT_TRUE(r.baoBenUsable());
    EXPECT_TRUE(r.dengLiUsable());
    EXPECT_EQ(r.chansformRate(), "4");

    // Six of eight: the unselected outs' cap; the premium follows the range at the same position.
    r.changeSelection(6);
    EXPECT_EQ(r.carryMax(), 200);
    EXPECT_EQ(r.fraction(), 0.5);
    EXPECT_EQ(r.premium(), 100);
    EXPECT_EQ(r.autoBuy(), 7);
    EXPECT_TRUE(r.tipShown());
    EXPECT_EQ(r.uncoveredOuts(), 2);

    // The river: the unselected cap floor(1000 x 16 / 17) = 941 does not bind; under must-buy it
    // is not applied at all.
    Room river = kTurn;
    river.board = 4;
    auto rv = rules(turnOffer(), river);
    rv.changeSelection(6);
    EXPECT_EQ(rv.carryMax(), 200);
    auto must = turnOffer();
    must.mustBuy = true;
    must.carryMin = 10;
    auto rm = rules(must, river);
    EXPECT_EQ(rm.carryMax(), 250);
    EXPECT_EQ(rm.carryMin(), 10);
    EXPECT_EQ(rm.baoBen(), std::ceil((400 + std::floor(10 * 4.0)) / 4));
    EXPECT_FALSE(rm.tipShown()) << "the must-buy text stays";
    EXPECT_EQ(rm.autoBuy(), 0);
}

TEST(RiskPremiumTest, ASmallRangeMovesInWholeChips) {
    auto o = turnOffer();
    o.pot = 30;
    auto r = rules(o, Room{{{8, 4}}, 3});
    EXPECT_EQ(r.carryMax(), 7);
    const std::vector<std::pair<double, double>> cases = {{0.5, 3}, {0.58, 4}, {0.65, 5}, {0, 0}, {1, 7}};
    for (auto [f, chips] : cases) {
        r.selectToPercent(f);
        EXPECT_EQ(r.premium(), chips) << f;
    }
    r.drag(0.5);
    r.release();
    EXPECT_NEAR(r.fraction(), 3.0 / 7.0, 1e-8) << "the knob moves onto the whole chip";
    EXPECT_EQ(r.premium(), 3);
}

TEST(RiskPremiumTest, OddsMissingFromTheSheet) {
    // 20 or more outs: one half, so the equal-profit preset shows "--" and break-even is twice
    // the stake; the odds cap is twice the pot, below the turn's cap.
    auto r = rules(turnOffer(21), Room{{}, 3});
    EXPECT_EQ(r.oddsNum(), 0.5);
    EXPECT_EQ(r.carryMax(), 333);
    EXPECT_EQ(r.baoBen(), 800);
    EXPECT_FALSE(r.dengLiShown());
    EXPECT_FALSE(r.dengLiUsable());
    EXPECT_EQ(r.chansformRate(), "0.5");

    // Fewer than 20 outs without a row: no odds, the opening range stands, nothing pays and the
    // offer's own presets stay.
    auto o = turnOffer(8);
    o.serverMax = 150;
    auto none = rules(o, Room{{}, 3});
    none.selectToPercent(0.5);
    EXPECT_EQ(none.carryMax(), 150);
    EXPECT_EQ(none.premium(), 75);
    EXPECT_EQ(none.payout(), 0);
    EXPECT_EQ(none.baoBen(), 90);
    EXPECT_EQ(none.dengLi(), 190);
    EXPECT_EQ(none.chansformRate(), "0");
}

TEST(RiskPremiumTest, PresetsTimeOutsAndAPurchase) {
    auto r = rules(turnOffer(), kTurn);
    r.handlerBaoBenDenLi(r.baoBen());
    EXPECT_EQ(r.premium(), 100);
    EXPECT_EQ(r.payout(), 400);
    r.handlerBaoBenDenLi(250);
    EXPECT_EQ(r.fraction(), 1) << "a preset at the top puts the knob at the end";
    EXPECT_EQ(r.premium(), 250);
    r.handlerBaoBenDenLi(400);
    EXPECT_EQ(r.premium(), 250) << "never above the range";

    r.selectToPercent(0.5);
    auto buy = r.handlerClickBuyInsurance(true, false);
    EXPECT_TRUE(buy.sendable);
    EXPECT_EQ(buy.order_gold, 125);
    EXPECT_EQ(buy.claim_gold, 500);
    EXPECT_EQ(buy.bought, RiskConstant::BUY);
    r.selectToPercent(0);
    EXPECT_FALSE(r.handlerClickBuyInsurance(true, false).sendable) << "no purchase of nothing";
    EXPECT_TRUE(r.handlerClickBuyInsurance(false, false).sendable) << "dealing now is always sent";

    auto must = turnOffer();
    must.mustBuy = true;
    must.carryMin = 50;
    auto m = rules(must, kTurn);
    auto late = m.handlerClickBuyInsurance(true, true);
    EXPECT_EQ(late.order_gold, 50);
    EXPECT_EQ(late.claim_gold, 200);
}

TEST(RiskPremiumTest, ARangeWithoutRoomGivesTheMinimumWithTheSliderLocked) {
    auto o = turnOffer();
    o.pot = 90;
    o.mustBuy = true;
    o.carryMin = 50;  // the turn's cap floor(90 / 3) = 30 lies below it
    auto r = rules(o, kTurn);
    EXPECT_LE(r.carryMax(), r.carryMin());
    EXPECT_FALSE(r.sliderEnabled());
    for (double f : {0.0, 0.3, 1.0}) {
        r.selectToPercent(f);
        EXPECT_EQ(r.premium(), 50) << f;
        EXPECT_EQ(r.fraction(), 0) << f;
    }
    EXPECT_FALSE(r.tapTrack(0.7));
    r.showInsuranceAction(50000000, 8);
    EXPECT_EQ(r.premium(), 50) << "a relayed step gives the minimum too";
}

TEST(RiskPremiumTest, TheServersHighestCapsEveryRecomputation) {
    auto o = turnOffer();
    o.serverMax = 150;
    auto r = rules(o, kTurn);
    EXPECT_EQ(r.carryMax(), 150);
    r.changeSelection(6);  // floor(1000 / 5) = 200 would lift it
    EXPECT_EQ(r.carryMax(), 150);
    r.selectToPercent(1);
    EXPECT_EQ(r.premium(), 150);
}

TEST(RiskPremiumTest, APresetAboveTheRangeIsUnusableAndOneAtItsTopIsNot) {
    auto o = turnOffer();
    o.serverMax = 100;  // break-even 100 sits on the top, equal-profit 200 above it
    auto r = rules(o, kTurn);
    EXPECT_EQ(r.carryMax(), 100);
    EXPECT_TRUE(r.baoBenUsable());
    EXPECT_FALSE(r.dengLiUsable());
    r.handlerBaoBenDenLi(r.baoBen());
    EXPECT_EQ(r.fraction(), 1);
    EXPECT_EQ(r.premium(), 100);
}

// The premium of a step counted exactly: min + floor(step x range / 10^8), and for a range of at
// most 10 chips the whole chip its hundredths round to (.51 up).
double exactChips(std::int64_t step, std::int64_t range, std::int64_t min) {
    const std::int64_t product = step * range;
    std::int64_t whole = product / 100000000;
    if (range <= 10 - min && product % 100000000 / 1000000 > 50) ++whole;
    return static_cast<double>(min + whole);
}

TEST(RiskPremiumTest, StepsGiveTheChipsCountedExactlyAndTheWatcherShowsTheLeadersPremium) {
    // Pots whose ranges are small (whole chips) and large; fractions that doubles put a hair
    // below a whole chip (0.58 x 100 is 57.99... in doubles).
    struct Case {
        double pot;
        double fraction;
    };
    const std::vector<Case> cases = {{400, 0.58}, {400, 0.29},     {400, 0.57},       {30, 0.58},
                                     {30, 0.5},   {30, 0.65},      {40, 0.51},        {12000, 0.123456789},
                                     {999, 0.07}, {4000000, 0.33}, {1e9, 0.99999999}, {28, 0.29}};
    for (const auto& c : cases) {
        auto o = turnOffer();
        o.pot = c.pot;
        auto leader = rules(o, kTurn);
        leader.selectToPercent(c.fraction);
        const std::int64_t step = leader.relayStep();
        EXPECT_EQ(step, static_cast<std::int64_t>(std::floor(c.fraction * 1e8))) << c.pot << " " << c.fraction;
        const auto range = static_cast<std::int64_t>(leader.carryOff());
        EXPECT_EQ(leader.premium(), exactChips(step, range, 0)) << c.pot << " " << c.fraction;

        // The watcher's copy, from the relayed step alone.
        auto watcher = rules(o, kTurn);
        watcher.showInsuranceAction(step, 8);
        EXPECT_EQ(watcher.premium(), leader.premium()) << c.pot << " " << c.fraction;
        EXPECT_EQ(watcher.payout(), leader.payout());

        // Released, a small range's knob sits on the whole chip, and relays it unchanged.
        leader.release();
        auto after = rules(o, kTurn);
        after.showInsuranceAction(leader.relayStep(), 8);
        EXPECT_EQ(after.premium(), leader.premium()) << c.pot << " " << c.fraction;
    }
}

TEST(RiskPremiumTest, ATapOnTheTrackSnapsAndIsIgnoredWithoutARange) {
    auto o = turnOffer();
    o.pot = 400;  // floor(400 / 4) = 100: not a whole-chip range, yet a tap snaps
    auto r = rules(o, kTurn);
    for (auto [at, chips] : std::vector<std::pair<double, double>>{{0.555, 55}, {0.556, 56}, {0.5051, 51}}) {
        ASSERT_TRUE(r.tapTrack(at));
        EXPECT_EQ(r.premium(), chips) << at << ": .51 and above round up, .50 down";
    }
    r.changeSelection(0);
    EXPECT_FALSE(r.tapTrack(0.2)) << "no out selected";
}

TEST(RiskPremiumTest, ServerAmountsOutOfRangeCountAsNothing) {
    RiskPremium::Offer o;
    o.pot = -500;
    o.stake = std::nan("");
    o.totalOuts = 8;
    auto r = rules(o, Room{{{8, -3}}, 3});
    r.selectToPercent(0.5);
    EXPECT_EQ(r.premium(), 0);
    EXPECT_EQ(r.payout(), 0);
    EXPECT_EQ(r.oddsNum(), 0) << "negative odds are no odds";
}

}  // namespace
}  // namespace rarov::test
