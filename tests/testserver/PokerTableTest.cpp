// The dealer's betting rules on hands whose cards the test fixes: minimum bets and raises, an
// all-in for less that does not reopen the betting, side pots of three all-ins of different sizes,
// the uncalled bet, and the odd chip of a split pot; at Omaha, four cards each, the pot limit and
// the showdown by the rule of two hole cards.
#include "PokerTable.h"

#include <gtest/gtest.h>

#include "Cards.h"

#include "common/GameConstants.h"

namespace rarov::testserver {
namespace {

using Refusal = PokerTable::Refusal;
namespace GC = GameConstants;

using testcards::cards;

// A deck that deals the given hole cards (per seat, in the dealing order: first cards from the
// seat after the button round to the button, then the second cards, and so on) and then the board.
std::vector<int> stackedDeck(const std::vector<std::string>& holes, const std::string& board) {
    std::vector<int> deck;
    std::vector<std::vector<int>> hands;
    for (const auto& h : holes) hands.push_back(cards(h));
    for (std::size_t round = 0; round < hands.front().size(); ++round)
        for (const auto& h : hands) deck.push_back(h[round]);
    for (int c : cards(board)) deck.push_back(c);
    for (int c = card::kFirst; c <= card::kLast; ++c)
        if (std::find(deck.begin(), deck.end(), c) == deck.end()) deck.push_back(c);
    return deck;
}

class PokerTableTest : public ::testing::Test {
protected:
    // Seats 0.. with the stacks given; the first hand puts the button on seat 0.
    void seat(std::vector<std::int64_t> stacks, PokerTable::Config config = {}) {
        config.seats = std::max<int>(config.seats, static_cast<int>(stacks.size()));
        table = std::make_unique<PokerTable>(config);
        for (std::size_t i = 0; i < stacks.size(); ++i)
            table->sit(static_cast<int>(i), 1000 + static_cast<std::int64_t>(i), "p" + std::to_string(i), stacks[i]);
    }
    void start(const std::vector<std::string>& holes = {}, const std::string& board = "") {
        std::vector<std::string> h = holes;
        // Unnamed hands: low cards that make nothing.
        const char* filler[] = {"2c 7d", "3c 8d", "4c 9d", "2d 7h", "3d 8h", "4d 9h", "2h 7s", "3h 8s", "4h 9s"};
        while (h.size() < static_cast<std::size_t>(table->dealableCount())) h.push_back(filler[h.size()]);
        ASSERT_TRUE(table->startHand(stackedDeck(h, board.empty() ? "Kd Qs 5h Jc 6s" : board)));
    }
    // Acts for whoever is to act, checking that it is the seat expected.
    PokerTable::Bet act(int seat, std::int64_t chips) {
        EXPECT_EQ(table->toAct(), seat);
        EXPECT_EQ(table->check(seat, chips), std::nullopt) << "seat " << seat << " putting in " << chips;
        return table->act(seat, chips);
    }
    void fold(int seat) {
        EXPECT_EQ(table->toAct(), seat);
        table->fold(seat);
    }
    std::int64_t stack(int s) const { return table->seat(s).stack; }

    std::unique_ptr<PokerTable> table;
};

TEST_F(PokerTableTest, BlindsButtonAndTheOrderOfPlay) {
    seat({1000, 1000, 1000, 1000});
    start();
    EXPECT_EQ(table->button(), 0);
    EXPECT_EQ(table->smallBlindSeat(), 1);
    EXPECT_EQ(table->bigBlindSeat(), 2);
    EXPECT_EQ(table->seat(1).roundBet, 10);
    EXPECT_EQ(table->seat(2).roundBet, 20);
    EXPECT_EQ(table->totalOnTable(), 30);
    EXPECT_EQ(table->toAct(), 3) << "the first seat after the big blind opens";
    act(3, 20);
    act(0, 20);
    act(1, 10);
    // Everyone called: the big blind still has its option.
    EXPECT_EQ(table->toAct(), 2);
    EXPECT_EQ(table->check(2, 0), std::nullopt);
    act(2, 0);
    EXPECT_TRUE(table->roundComplete());
    EXPECT_EQ(table->nextStreet().size(), 3u);
    EXPECT_EQ(table->toAct(), 1) << "after the flop the first live seat after the button opens";

    // The next hand moves the button one seat on.
    table->finish();
    table->clearHand();
    start();
    EXPECT_EQ(table->button(), 1);
    EXPECT_EQ(table->toAct(), 0);
}

TEST_F(PokerTableTest, HeadsUpTheButtonIsTheSmallBlindAndActsFirstBeforeTheFlopOnly) {
    seat({1000, 1000});
    start();
    EXPECT_EQ(table->button(), 0);
    EXPECT_EQ(table->smallBlindSeat(), 0);
    EXPECT_EQ(table->bigBlindSeat(), 1);
    act(0, 10);
    act(1, 0);
    table->nextStreet();
    EXPECT_EQ(table->toAct(), 1);
}

TEST_F(PokerTableTest, MinimumBetsAndRaises) {
    seat({1000, 1000, 1000, 1000});
    start();
    // Facing the big blind of 20, seat 3 may call 20 or raise to at least 40.
    struct Case {
        std::int64_t chips;
        std::optional<Refusal> refusal;
    };
    const Case opening[] = {{0, Refusal::BelowCall},     {10, Refusal::BelowCall},    {30, Refusal::BelowMinimum},
                            {39, Refusal::BelowMinimum}, {1001, Refusal::AboveStack}, {20, std::nullopt},
                            {40, std::nullopt},          {1000, std::nullopt}};
    for (const Case& c : opening) EXPECT_EQ(table->check(3, c.chips), c.refusal) << c.chips;
    EXPECT_EQ(table->check(0, 20), Refusal::NotYourTurn);
    EXPECT_EQ(act(3, 100).betType, 1) << "a raise to 100";
    EXPECT_EQ(table->minRaise(), 80);
    // The next raise must add at least the last one: to 180.
    EXPECT_EQ(table->check(0, 179), Refusal::BelowMinimum);
    EXPECT_EQ(act(0, 180).betType, 1);
    EXPECT_EQ(table->minRaiseTo(), 260);
    fold(1);
    fold(2);
    EXPECT_EQ(act(3, 80).betType, 0) << "the call of 80 more";
    EXPECT_TRUE(table->roundComplete());

    // After the flop a bet is at least the big blind, and a raise at least the bet.
    table->nextStreet();
    EXPECT_EQ(table->toAct(), 3);
    EXPECT_EQ(table->check(3, 19), Refusal::BelowMinimum);
    EXPECT_EQ(act(3, 50).betType, 4) << "a bet";
    EXPECT_EQ(table->check(0, 99), Refusal::BelowMinimum);
    EXPECT_EQ(table->check(0, 100), std::nullopt);
    EXPECT_EQ(act(0, 50).betType, 0);
    EXPECT_TRUE(table->roundComplete());
}

TEST_F(PokerTableTest, AnAllInBelowTheCallLeavesTheBetAsItWas) {
    seat({1000, 1000, 1000, 80});
    start();
    act(3, 20);
    act(0, 20);
    act(1, 10);
    act(2, 0);
    table->nextStreet();
    act(1, 100);
    fold(2);
    // Seat 3 has 60 left: all in for less than the call.
    EXPECT_EQ(table->check(3, 59), Refusal::BelowCall);
    EXPECT_EQ(act(3, 60).betType, 2);
    EXPECT_EQ(table->currentBet(), 100);
    act(0, 100);
    EXPECT_TRUE(table->roundComplete()) << "the bettor has nothing to answer";
    const auto pots = table->pots();
    ASSERT_EQ(pots.size(), 2u);
    EXPECT_EQ(pots[0].chips, 4 * 20 + 3 * 60);
    EXPECT_EQ(pots[1].chips, 2 * 40);
    EXPECT_EQ(pots[1].eligible, (std::vector<int>{0, 1}));
}

TEST_F(PokerTableTest, AnIncompleteRaiseLetsOnlyTheSeatsThatHaveNotActedRaise) {
    // Seat 1 (small blind) is short: 130.
    seat({1000, 130, 1000, 1000});
    start();
    act(3, 100);  // a raise to 100 (by 80)
    act(0, 100);  // the button calls
    // The small blind goes all in to 130: 30 more than the bet, less than a full raise of 80.
    const auto bet = act(1, 120);
    EXPECT_EQ(bet.betType, 2);
    EXPECT_FALSE(bet.fullRaise);
    EXPECT_EQ(table->currentBet(), 130);
    EXPECT_EQ(table->minRaise(), 80) << "the raise to beat is still the full one";
    // The big blind has not acted: it may raise, to at least 210.
    EXPECT_TRUE(table->mayRaise(2));
    EXPECT_EQ(table->check(2, 170), Refusal::BelowMinimum);
    act(2, 110);  // the big blind only calls 130
    // Seats 3 and 0 acted before the short all-in: call or fold, no raise, not even all in.
    EXPECT_EQ(table->toAct(), 3);
    EXPECT_FALSE(table->mayRaise(3));
    EXPECT_EQ(table->check(3, 30), std::nullopt);
    EXPECT_EQ(table->check(3, 200), Refusal::RaiseClosed);
    EXPECT_EQ(table->check(3, 900), Refusal::RaiseClosed);
    act(3, 30);
    EXPECT_EQ(table->check(0, 0), Refusal::BelowCall);
    act(0, 30);
    EXPECT_TRUE(table->roundComplete());
    EXPECT_FALSE(table->bettingOver()) << "three seats still have chips behind";
}

TEST_F(PokerTableTest, TwoShortAllInsThatTogetherMakeAFullRaiseReopenTheBetting) {
    seat({1000, 150, 200, 1000});
    start();
    act(3, 100);  // to 100, a raise of 80
    act(0, 100);
    act(1, 140);  // all in to 150: +50
    act(2, 180);  // all in to 200: +50 on 150, but +100 on the 100 seats 3 and 0 matched
    EXPECT_TRUE(table->mayRaise(3));
    EXPECT_EQ(table->check(3, 180), std::nullopt) << "a raise to 280";
}

TEST_F(PokerTableTest, ThreeAllInsOfDifferentSizesMakeAMainPotTwoSidePotsAndAnUncalledBet) {
    // Seat 3 holds the best hand, seat 2 the second, seat 1 the third, seat 0 the worst; the
    // holes are given in the dealing order, from the seat after the button (0) round to it.
    seat({1000, 300, 600, 100});
    start({"Qh Qd", "Kh Kd", "Ah Ad", "Jh Jd"}, "2c 7s 9d 3h 4s");
    EXPECT_EQ(table->seat(3).cards, cards("Ah Ad"));
    act(3, 100);   // all in for 100
    act(0, 1000);  // the big stack shoves
    act(1, 290);   // all in for 300
    act(2, 580);   // all in for 600
    EXPECT_TRUE(table->bettingOver());
    // Nobody can match the big stack's last 400: it comes back.
    const auto back = table->returnUncalled();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->seat, 0);
    EXPECT_EQ(back->chips, 400);
    EXPECT_EQ(stack(0), 400);
    EXPECT_EQ(table->seat(0).status(), GC::USER_STATE_ALLIN) << "what the player was told stays true";

    const auto pots = table->pots();
    ASSERT_EQ(pots.size(), 3u);
    EXPECT_EQ(pots[0].chips, 400);
    EXPECT_EQ(pots[0].eligible, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(pots[1].chips, 600);
    EXPECT_EQ(pots[1].eligible, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(pots[2].chips, 600);
    EXPECT_EQ(pots[2].eligible, (std::vector<int>{0, 2}));

    while (table->street() != PokerTable::Street::River) table->nextStreet();
    const auto r = table->finish();
    ASSERT_EQ(r.pots.size(), 3u);
    EXPECT_EQ(r.pots[0].shares, (std::vector<std::pair<int, std::int64_t>>{{3, 400}}));
    EXPECT_EQ(r.pots[1].shares, (std::vector<std::pair<int, std::int64_t>>{{2, 600}}));
    EXPECT_EQ(r.pots[2].shares, (std::vector<std::pair<int, std::int64_t>>{{2, 600}}));
    EXPECT_EQ(stack(0), 400);
    EXPECT_EQ(stack(1), 0);
    EXPECT_EQ(stack(2), 1200);
    EXPECT_EQ(stack(3), 400);
    EXPECT_EQ(r.won[0] - r.put[0], -600);
    EXPECT_EQ(table->totalOnTable(), 0);
}

TEST_F(PokerTableTest, TheOddChipOfASplitGoesToTheFirstWinnerAfterTheButton) {
    // Blinds 5/10: the small blind folds its 5, the button and the big blind split 25.
    PokerTable::Config config;
    config.smallBlind = 5;
    config.bigBlind = 10;
    seat({1000, 1000, 1000}, config);
    start({"2c 3d", "4h 5s", "2d 3c"}, "Ah Kd Qs Jc Th");
    act(0, 10);
    fold(1);
    act(2, 0);
    for (int street = 0; street < 3; ++street) {
        table->nextStreet();
        act(2, 0);
        act(0, 0);
    }
    const auto r = table->finish();
    ASSERT_EQ(r.pots.size(), 1u);
    EXPECT_EQ(r.pots[0].chips, 25);
    // Clockwise from the button: seat 1 folded, seat 2 wins the odd chip, then seat 0.
    EXPECT_EQ(r.pots[0].shares, (std::vector<std::pair<int, std::int64_t>>{{2, 13}, {0, 12}}));
    EXPECT_EQ(stack(2), 1003);
    EXPECT_EQ(stack(0), 1002);
}

TEST_F(PokerTableTest, AFoldToOneReturnsTheUncalledBetAndKeepsTheDeadMoneyOfALeaver) {
    seat({1000, 1000, 1000, 1000});
    start();
    act(3, 60);
    act(0, 60);
    fold(1);
    // The small blind leaves the table; its 10 stays in the pot.
    table->leave(1);
    EXPECT_FALSE(table->seat(1).occupied());
    EXPECT_EQ(table->totalOnTable(), 150);
    fold(2);
    EXPECT_TRUE(table->roundComplete());
    table->nextStreet();
    act(3, 200);
    fold(0);
    EXPECT_EQ(table->liveCount(), 1);
    EXPECT_TRUE(table->bettingOver());
    const auto back = table->returnUncalled();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->seat, 3);
    EXPECT_EQ(back->chips, 200);
    const auto r = table->finish();
    EXPECT_FALSE(r.showdown);
    ASSERT_EQ(r.pots.size(), 1u);
    EXPECT_EQ(r.pots[0].chips, 150);
    EXPECT_EQ(r.pots[0].shares, (std::vector<std::pair<int, std::int64_t>>{{3, 150}}));
    EXPECT_EQ(stack(3), 1090);
    EXPECT_EQ(stack(0), 940);
}

TEST_F(PokerTableTest, StatusesFollowTheHand) {
    seat({1000, 1000, 20});
    start();
    EXPECT_EQ(table->seat(2).status(), GC::USER_STATE_ALLIN) << "the big blind took the short stack";
    act(0, 1000);
    EXPECT_EQ(table->seat(0).status(), GC::USER_STATE_ALLIN);
    fold(1);
    EXPECT_EQ(table->seat(1).status(), GC::USER_STATE_GIVEUP);
    EXPECT_TRUE(table->bettingOver());
    table->finish();
    table->clearHand();
    EXPECT_EQ(table->seat(0).status(), GC::USER_STATE_READY);
}

// A straddle is the first word before the flop: a third blind of twice the big blind, a raise must
// double it, and the straddler speaks last. Nobody else may straddle, nor anybody after a word
// was said, in a hand of two, or with chips that would all go in.
TEST_F(PokerTableTest, TheStraddleIsAThirdBlindWhoseSeatSpeaksLast) {
    seat({1000, 1000, 1000, 1000});
    start();
    // Button 0, blinds 1 and 2: seat 3 speaks first.
    ASSERT_EQ(table->straddleSeat(), 3);
    EXPECT_THROW(table->straddle(0), std::logic_error);
    table->straddle(3);
    EXPECT_EQ(table->seat(3).roundBet, 40);
    EXPECT_EQ(table->seat(3).stack, 960);
    EXPECT_EQ(table->currentBet(), 40);
    EXPECT_EQ(table->minRaiseTo(), 80);
    EXPECT_EQ(table->straddleSeat(), std::nullopt) << "one straddle a hand";
    EXPECT_EQ(table->check(0, 60), Refusal::BelowMinimum);
    act(0, 40);
    act(1, 30);
    act(2, 20);
    ASSERT_EQ(table->toAct(), 3) << "the straddler has the last word";
    EXPECT_EQ(table->toCall(3), 0);
    EXPECT_TRUE(table->mayRaise(3));
    act(3, 40);
    EXPECT_EQ(table->toAct(), 0) << "a raise reopens the round";

    // No straddle once somebody spoke, heads up, or for a stack the straddle would empty.
    seat({1000, 1000, 1000});
    start();
    act(0, 20);
    EXPECT_EQ(table->straddleSeat(), std::nullopt);
    seat({1000, 1000});
    start();
    EXPECT_EQ(table->straddleSeat(), std::nullopt);
    seat({40, 1000, 1000});
    start();
    EXPECT_EQ(table->straddleSeat(), std::nullopt);
    seat({41, 1000, 1000});
    start();
    EXPECT_EQ(table->straddleSeat(), 0);
}

struct PotLimitCase {
    const char* name;
    std::int64_t pot, call, placed, stack;
    std::int64_t raiseTo;
};

TEST(PotLimitTest, TheLargestRaiseIsThePotAfterTheCall) {
    const PotLimitCase cases[] = {
        {"the small blind facing the big blind, 5/10", 15, 5, 5, 995, 30},
        {"the big blind's option after the small blind completes", 20, 0, 10, 990, 30},
        {"the first to act before the flop, 5/10", 15, 10, 0, 1000, 35},
        {"a re-raise of a raise to 35", 50, 35, 0, 1000, 120},
        {"the first bet after the flop is the pot", 60, 0, 0, 1000, 60},
        {"a raise of a flop bet of 40 into 60", 100, 40, 0, 1000, 180},
        {"a short stack is capped at all in", 15, 5, 5, 20, 25},
        {"a stack below the call goes all in for less", 100, 40, 0, 30, 30},
    };
    for (const auto& c : cases) EXPECT_EQ(potLimitRaiseTo(c.pot, c.call, c.placed, c.stack), c.raiseTo) << c.name;
}

class OmahaTableTest : public PokerTableTest {
protected:
    static PokerTable::Config omaha(std::int64_t sb, std::int64_t bb) {
        PokerTable::Config config;
        config.smallBlind = sb;
        config.bigBlind = bb;
        config.variant = Variant::Omaha;
        return config;
    }
};

TEST_F(OmahaTableTest, RaisesStopAtThePotLimitAndAnAllInAboveItIsRefused) {
    seat({1000, 1000, 1000}, omaha(5, 10));
    start({"2c 3c 4c 5c", "2d 3d 4d 5d", "2h 3h 4h 5h"}, "Kd Qs 9h Jc 6s");
    EXPECT_EQ(table->seat(0).cards, cards("2h 3h 4h 5h")) << "four cards each, the button's last";
    // Button 0 opens: the call of 10 and the pot of 25 after it.
    EXPECT_EQ(table->maxRaiseTo(0), 35);
    EXPECT_EQ(table->check(0, 36), Refusal::AbovePotLimit);
    EXPECT_EQ(table->check(0, 1000), Refusal::AbovePotLimit) << "all in is above the limit too";
    EXPECT_EQ(table->check(0, 19), Refusal::BelowMinimum);
    act(0, 35);
    // The small blind: 5 in, 30 to call, a pot of 80 after the call.
    EXPECT_EQ(table->maxRaiseTo(1), 115);
    EXPECT_EQ(table->check(1, 111), Refusal::AbovePotLimit);
    EXPECT_EQ(act(1, 110).betType, 1);
    EXPECT_EQ(table->maxRaiseTo(2), 10 + 105 + 265) << "160 in, 105 to call";
    act(2, 105);
    act(0, 80);
    EXPECT_TRUE(table->roundComplete());
    table->nextStreet();
    // After the flop the first bet is at most the pot.
    EXPECT_EQ(table->totalOnTable(), 345);
    EXPECT_EQ(table->maxRaiseTo(1), 345);
    EXPECT_EQ(table->check(1, 346), Refusal::AbovePotLimit);
    EXPECT_EQ(table->check(1, 345), std::nullopt);

    // A stack below the limit may go all in; hold'em has no limit.
    seat({30, 1000, 1000}, omaha(5, 10));
    start({"2c 3c 4c 5c", "2d 3d 4d 5d", "2h 3h 4h 5h"}, "Kd Qs 9h Jc 6s");
    EXPECT_EQ(table->maxRaiseTo(0), 30);
    EXPECT_EQ(act(0, 30).betType, 2);
    seat({1000, 1000, 1000});
    start();
    EXPECT_EQ(table->seat(0).cards.size(), 2u);
    EXPECT_EQ(table->maxRaiseTo(0), 1000);
    EXPECT_EQ(table->check(0, 1000), std::nullopt);
}

TEST_F(OmahaTableTest, TheShowdownPlaysTwoHoleCardsAndThreeOfTheBoard) {
    // At hold'em seat 0's ace of hearts would make the best flush and take both pots. At Omaha it
    // plays a pair of queens; seat 2's two hearts make the flush and the main pot, seat 1's kings
    // with the board's king the trips that take the side pot.
    seat({1000, 1000, 100}, omaha(10, 20));
    start({"Kd Ks 7c 6c", "Th 9h 4c 4s", "Ah Qs Qd 3c"}, "2h 5h 8h Jh Kc");
    act(0, 70);
    act(1, 60);
    act(2, 80);  // all in for 100, short of a full raise
    EXPECT_FALSE(table->mayRaise(0));
    act(0, 30);
    act(1, 30);
    table->nextStreet();
    act(1, 0);
    act(0, 100);
    act(1, 100);
    for (int street = 0; street < 2; ++street) {
        table->nextStreet();
        act(1, 0);
        act(0, 0);
    }
    const auto r = table->finish();
    ASSERT_EQ(r.pots.size(), 2u);
    EXPECT_EQ(r.pots[0].chips, 300);
    EXPECT_EQ(r.pots[0].shares, (std::vector<std::pair<int, std::int64_t>>{{2, 300}}));
    EXPECT_EQ(r.pots[1].chips, 200);
    EXPECT_EQ(r.pots[1].shares, (std::vector<std::pair<int, std::int64_t>>{{1, 200}}));
    EXPECT_EQ(r.values[2].category, HandCategory::Flush);
    EXPECT_EQ(r.values[2].best, cards("Jh Th 9h 8h 5h"));
    EXPECT_EQ(r.values[1].category, HandCategory::Trips);
    EXPECT_EQ(r.values[0].category, HandCategory::Pair);
    EXPECT_EQ(stack(2), 300);
    EXPECT_EQ(stack(1), 1000);
    EXPECT_EQ(stack(0), 800);
}

}  // namespace
}  // namespace rarov::testserver
