// The insurance arithmetic of the dealing server: the outs and tie outs of known spots, the leader
// by equity, and the premium range and pay-out against the purchase panel's worked examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "Cards.h"
#include "Insurance.h"

namespace rarov::testserver {
namespace {

using testcards::cards;

std::vector<int> unseenBy(const std::vector<std::vector<int>>& known) {
    std::vector<int> out;
    for (int c = card::kFirst; c <= card::kLast; ++c)
        if (std::none_of(known.begin(), known.end(),
                         [c](const auto& k) { return std::find(k.begin(), k.end(), c) != k.end(); }))
            out.push_back(c);
    return out;
}

std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

struct KnownSpot {
    const char* name;
    Variant variant;
    const char* leader;
    const char* other;
    const char* board;
    const char* outs;  // empty: only the count is checked
    std::size_t outCount;
    std::size_t tieCount;
};

TEST(InsuranceTest, OutsAndTieOutsOfKnownSpots) {
    const KnownSpot spots[] = {
        {"a set against an overpair on the flop", Variant::Holdem, "8s 8d", "Ks Kd", "8h 4c 2d", "Kh Kc", 2, 0},
        {"top pair against a flush draw", Variant::Holdem, "Ks Qd", "6h 5h", "Kh 7h 2c", "2h 3h 4h 8h 9h Th Jh Qh Ah",
         9, 0},
        // Kicker against kicker on a board of two pairs: an ace, a king or a queen ties.
        {"a board that ties often", Variant::Holdem, "Qh 2c", "Jh 3c", "As Ad Ks Kd", "", 0, 7},
        // The flush needs two hearts from the hand; the deuce of hearts fills the set up.
        {"an Omaha set against the nut flush draw", Variant::Omaha, "Ks Kd 5c 4s", "Ah Qh Jd Td", "Kh 7h 2c",
         "3h 4h 5h 6h 8h 9h Th Jh", 8, 0},
    };
    for (const auto& s : spots) {
        SCOPED_TRACE(s.name);
        const auto lead = cards(s.leader), other = cards(s.other), board = cards(s.board);
        const auto spot = insurance::analyse(s.variant, {{0, lead}, {1, other}}, board, unseenBy({lead, other, board}));
        EXPECT_EQ(spot.leader, 0);
        EXPECT_EQ(spot.outs.size(), s.outCount);
        EXPECT_EQ(spot.tieOuts.size(), s.tieCount);
        if (*s.outs) {
            EXPECT_EQ(sorted(spot.outs), sorted(cards(s.outs)));
        }
        EXPECT_EQ(spot.outsOf[1], static_cast<int>(s.outCount)) << "every out is the other player's";
    }
}

TEST(InsuranceTest, TheLeaderIsAheadByEquityNotByTheHandNow) {
    // A pair of deuces is ahead now; the straight and flush draw with two overcards wins more often.
    const auto pair = cards("As 2s"), draw = cards("Jh Th"), board = cards("9h 8h 2c");
    const auto spot = insurance::analyse(Variant::Holdem, {{3, pair}, {5, draw}}, board, unseenBy({pair, draw, board}));
    EXPECT_EQ(spot.leader, 1);
    EXPECT_GT(spot.equity[1], 0.5);
    EXPECT_NEAR(std::accumulate(spot.equity.begin(), spot.equity.end(), 0.0), 1.0, 1e-9);
    // The deuces stay ahead on most turns: every such card is an out against the leader.
    EXPECT_EQ(static_cast<int>(spot.outs.size()), spot.outsOf[0]);
    EXPECT_GT(spot.outs.size(), static_cast<std::size_t>(insurance::kMostOuts));

    // Three players: each one's outs count apart. Only the king of hearts is left to beat the set.
    const auto set = cards("8s 8d"), kings = cards("Ks Kd"), third = cards("Kc Qc"), flop = cards("8h 4c 2d");
    const auto three = insurance::analyse(Variant::Holdem, {{0, set}, {1, kings}, {2, third}}, flop,
                                          unseenBy({set, kings, third, flop}));
    EXPECT_EQ(three.leader, 0);
    EXPECT_EQ(three.outs, cards("Kh"));
    EXPECT_EQ(three.outsOf[1], 1);
    EXPECT_EQ(three.outsOf[2], 0);
}

TEST(InsuranceTest, ThePremiumRangeFollowsThePurchasePanel) {
    struct Case {
        const char* name;
        std::int64_t pot;
        int board, total, selected;
        std::int64_t max;
    };
    const Case cases[] = {
        {"all eight outs on the turn: the odds cap", 1000, 3, 8, 8, 250},
        {"six of eight on the turn: the odds cap under the unselected cap", 1000, 3, 8, 6, 200},
        {"six of eight on the river: the unselected cap does not bind", 1000, 4, 8, 6, 200},
        {"a small pot on the turn", 30, 3, 8, 8, 7},
        {"one out on the turn: a third of the pot is far above the odds cap", 1000, 3, 3, 1, 33},
        {"eighteen of twenty on the river: two left out cap the premium", 1000, 4, 20, 18, 941},
        {"nothing selected", 1000, 3, 8, 0, 0},
        {"past the sheet the client's half odds hold, under the turn's third", 1000, 3, 25, 25, 333},
    };
    for (const auto& c : cases) EXPECT_EQ(insurance::maxPremium(c.pot, c.board, c.total, c.selected), c.max) << c.name;
    EXPECT_EQ(insurance::claimFor(125, 8), 500);
    EXPECT_EQ(insurance::claimFor(7, 7), 32) << "4.5 times 7, rounded up";
    EXPECT_EQ(insurance::breakEven(400, 8), 100);
    EXPECT_EQ(insurance::equalProfit(1000, 8), 200);
    EXPECT_EQ(insurance::oddsFor(20), 0.6);
    EXPECT_EQ(insurance::oddsFor(21), 0.5) << "the client's rule past the sheet";
    EXPECT_EQ(insurance::oddsFor(0), 0);
}

}  // namespace
}  // namespace rarov::testserver
