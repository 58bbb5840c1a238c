// A hand's timeline on the table, on the manual clock: when the dealer button, the antes, their
// collection, the blinds, the deal and the first turn happen after a start push; the board deals
// with their waits; the turn hand-off; a new hand while the last one's steps are pending; the
// straddle's deal; what a failed check leaves on the table.
#include <gtest/gtest.h>

#include <cmath>

#include "common/Util.h"
#include "game/HandFixture.h"
#include "modules/game/normalgame/components/Card.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

const std::vector<int> kFlopOf3 = {8, 21, 34};

class HandTimelineTest : public HandFixture {
protected:
    // 6 seated, 4 in the hand (me, Ann, Bo, Cy); Ann and Bo post the blinds.
    void SetUp() override {
        HandFixture::SetUp();
        players[1].round_chips = 50;
        players[1].size_blind = 1;
        players[2].round_chips = 100;
        players[2].size_blind = 2;
    }
    bool ringOn(std::int64_t uin) const {
        auto seat = seatOf(uin);
        return seat && seat->existTimer();
    }
    bool cardsShown(std::int64_t uin) const {
        auto seat = seatOf(uin);
        auto card = seat ? seat->cards->getCard(1) : nullptr;
        return card && card->isVisible();
    }
};

TEST_F(HandTimelineTest, AntesCollectionBlindsDealAndFirstTurnComeInOrderAtTheirTimes) {
    Watch w;
    bool moved = false;
    w.add("dealer placed", [&] {
        moved = moved || view()->dealerWidget()->startAnimal;
        return moved && !view()->dealerWidget()->startAnimal;
    });
    w.add("ante landed", [&] { return stackOf(1003) == 10; });
    w.add("antes in the label", [&] { return potText() == "POT: 40"; });
    w.add("antes collected", [&] { return potHeaps() == 40; });
    w.add("stacks emptied", [&] { return w.at("ante landed") >= 0 && stackOf(1003) == 0; });
    w.add("blinds landed", [&] { return stackOf(1002) == 100 && stackOf(1001) == 50; });
    w.add("blinds in the label", [&] { return potText() == "POT: 190"; });
    w.add("Ann's cards out", [&] { return cardsShown(1001); });
    w.add("my cards out", [&] { return cardsShown(kRigUin); });
    w.add("Cy's cards out", [&] { return cardsShown(1003); });
    w.add("first turn", [&] { return ringOn(1003); });
    w.start();
    startPush("previous_bet: 10 must_spend: 1 total_previous_bet: 40 total_chips: 190");
    w.run(8);
    const double d = w.at("dealer placed");
    ASSERT_GT(d, 0) << "the button moves from seat 5 to seat 0" << w.report();
    // Antes fly 0.38 s (0.08 + 0.3) after the move; the label shows their sum then; 0.5 s later
    // they are gathered (each stack waits 0.1 s and flies 0.3 s).
    const double antes = d + 0.38;
    EXPECT_NEAR(w.at("ante landed"), antes, 0.01) << w.report();
    EXPECT_NEAR(w.at("antes in the label"), antes, 0.01) << w.report();
    const double collect = antes + 0.5;
    EXPECT_NEAR(w.at("stacks emptied"), collect + 0.1, 0.01) << w.report();
    EXPECT_NEAR(w.at("antes collected"), collect + 0.4, 0.01) << w.report();
    // The blinds follow 0.3 s after the collection's 0.3 s; they fly 0.38 s.
    const double blinds = collect + 0.3 + 0.3;
    EXPECT_NEAR(w.at("blinds landed"), blinds + 0.38, 0.01) << w.report();
    EXPECT_NEAR(w.at("blinds in the label"), blinds + 0.38, 0.01) << w.report();
    // The deal 0.3 s after the blinds' wait, seat by seat in the list's order (me first): the k-th
    // seat after k x 0.1 s, another player's first card 0.03 s after that, my two cards st + 0.05 s
    // after mine (st = 6 seated x 0.1).
    const double deal = blinds + 0.38 + 0.3;
    EXPECT_NEAR(w.at("Ann's cards out"), deal + 0.1 + 0.03, 0.01) << w.report();
    EXPECT_NEAR(w.at("my cards out"), deal + 0.6 + 0.05, 0.01) << w.report();
    EXPECT_NEAR(w.at("Cy's cards out"), deal + 0.3 + 0.03, 0.01) << w.report();
    // The deal lasts 0.3 + 0.8 + 0.6 = 1.7 s; the first turn comes 1 s later.
    EXPECT_NEAR(w.at("first turn"), deal + 2.7, 0.01) << w.report();
    EXPECT_TRUE(desk()->getIsGamingRealy());
    EXPECT_EQ(reloads, 0);
    snapshot("hand_dealt");
}

TEST_F(HandTimelineTest, ABetTheServerMadeForMeFliesMyChips) {
    startPush("", "cards: 40 cards: 45");
    advance(6);
    Watch w;
    w.add("my chips in", [&] { return stackOf(kRigUin) == 100; });
    w.start();
    betPush(kRigUin, 100, 1900, 1001, 0, "is_server_op: 1");
    w.run(1);
    // One flight of 0.24 s (0.04 + 0.08 s, the stack waited for 0.24 s), landed once.
    EXPECT_NEAR(w.at("my chips in"), 0.12, 0.01) << w.report();
    EXPECT_EQ(stackOf(kRigUin), 100);
    // The collection waits for the flight, less 0.04 s when it landed.
    EXPECT_NEAR(view()->getDelayCollectChipsLastTime(), 0.2, 1e-6);
    EXPECT_EQ(potText(), "POT: " + Util::getFormatNumber(desk()->getTotalChips()));
}

TEST_F(HandTimelineTest, OfTwoHandOffsInQuickSuccessionOnlyTheSecondRingRuns) {
    startPush();
    advance(6);
    ASSERT_TRUE(ringOn(1003));
    // Through the view, each hand-off after half a second, the second 0.2 s after the first.
    int ran = 0;
    view()->addTimerDelay(0.5f, seatOf(1001), [&] { ran += 1; });
    advance(0.2);
    view()->addTimerDelay(0.5f, seatOf(1002), [&] { ran += 10; });
    advance(1);
    EXPECT_FALSE(ringOn(1001)) << "the first hand-off never came";
    EXPECT_TRUE(ringOn(1002));
    EXPECT_FALSE(ringOn(1003)) << "the running ring went with the hand-off";
    EXPECT_EQ(ran, 10);
    // Through the pushes: Cy bets and Ann's turn starts; Ann calls at once and Bo's starts.
    betPush(1003, 100, 800, 1001);
    advance(0.2);
    betPush(1001, 100, 1400, 1002);
    advance(0.5);
    EXPECT_FALSE(ringOn(1001));
    EXPECT_TRUE(ringOn(1002));
    EXPECT_EQ(stackOf(1001), 50 + 100) << "her small blind and her call";
}

TEST_F(HandTimelineTest, ANewHandCancelsEveryStepTheLastOneLeftPending) {
    startPush();
    advance(6);
    betPush(1003, 300, 600, 1001, 4);
    advance(1);
    boardPush(kFlopOf3, 1001);
    // The bets are gathered 0.3 s into the deal: stop while they fly.
    advance(0.45);
    ASSERT_EQ(stackOf(1003), 0) << "Cy's stack is on its way to the pot";
    ASSERT_EQ(potHeaps(), 0);

    // The next hand: only Bo and Cy play and post the blinds, Bo acts first.
    players[0].status = 1020;
    players[1] = {1001, 1, "Ann", 1500, 1020};
    players[2] = {1002, 2, "Bo", 1800, 1030, 50, 1};
    players[3] = {1003, 3, "Cy", 600, 1030, 100, 2};
    pushMessage(ET::NET_GAME_STAR_EVT, CMD::GAME_STAR_EVT, "EvtGameStart",
                "status: 1 dealer_seatid: 0 next_uin: 1002 " + handUsersText(players));
    Watch w;
    w.add("old pot", [&] { return potHeaps() > 0; });
    w.add("old turn", [&] { return ringOn(1001); });
    w.add("board card", [&] { return !board().getCards().empty(); });
    w.add("my cards", [&] { return mine()->cards->getCard(1) != nullptr; });
    w.add("Bo's turn", [&] { return ringOn(1002); });
    w.start();
    w.run(6);
    EXPECT_LT(w.at("old pot"), 0) << "the collected stacks never land" << w.report();
    EXPECT_LT(w.at("old turn"), 0) << "the flop's hand-off never comes";
    EXPECT_LT(w.at("board card"), 0) << "the flop's cards are gone and none comes back";
    EXPECT_LT(w.at("my cards"), 0) << "I am not in this hand";
    // The new hand's own timeline: the button stays, the blinds fly 0.38 s, the deal 0.3 s later
    // (2 in the hand of 6 seated: 0.1 + 0.8 + 0.6), the first turn 1 s after it.
    EXPECT_NEAR(w.at("Bo's turn"), 0.38 + 0.3 + 1.5 + 1, 0.01) << w.report();
    EXPECT_EQ(stackOf(1002), 50);
    EXPECT_EQ(stackOf(1003), 100);
    for (auto uin : {1002, 1003}) EXPECT_EQ(seatOf(uin)->cards->getCards().size(), 2u) << uin;
    EXPECT_TRUE(view()->timeline().getHandNode()->getChildren().empty()) << dump();
    EXPECT_EQ(reloads, 0);
}

// Everyone went all in while the cards were still being dealt: the board comes with the hands
// shown face up before the deal's own check. A hand the model does not know (nobody sent its
// cards) is drawn as backs; a reload could only bring the same unknown cards back.
TEST_F(HandTimelineTest, AnAllInBoardDuringTheDealLeavesTheCardsNobodySentAsBacks) {
    // The server hides the others' cards as -1.
    std::string users = handUsersText(players);
    for (const std::string nick : {"'Ann'", "'Bo'", "'Cy'"}) {
        const auto at = users.find(" } ", users.find(nick));
        users.insert(at, " cards: -1 cards: -1");
    }
    pushMessage(ET::NET_GAME_STAR_EVT, CMD::GAME_STAR_EVT, "EvtGameStart",
                "status: 1 dealer_seatid: 0 next_uin: 1003 " + users + "play_info { " + dealtCards + " }");
    advance(0.5);
    boardPush(kFlopOf3, -1, "reverse_show_cards_order: 1 users { seatid: 3 cards: 20 cards: 33 }");
    advance(8);
    EXPECT_EQ(reloads, 0) << "no desk query for cards nobody knows";
    for (auto uin : {1001, 1002}) {
        const auto cards = seatOf(uin)->cards->getCards();
        ASSERT_FALSE(cards.empty()) << uin;
        for (const auto& c : cards) EXPECT_EQ(c->getTexture(), Card::create(std::nullopt)->getTexture()) << uin;
    }
}

TEST_F(HandTimelineTest, AStartPushTheModelDisagreesWithLeavesTheTableClearedUntilTheQuery) {
    startPush();
    advance(6);
    betPush(1003, 300, 600, 1001, 4);
    boardPush(kFlopOf3, 1001);
    advance(3);
    ASSERT_EQ(board().getCards().size(), 3u);
    ASSERT_GT(potHeaps(), 0);
    // The hand ends; the server's next start push does not agree with the model.
    for (auto& p : players) p.round_chips = 0;
    pushMessage(ET::NET_RESULT_EVT, CMD::RESULT_EVT, "EvtGameOver", "winners: 1003 " + handUsersText(players));
    advance(1);
    pushMessage(ET::NET_GAME_STAR_EVT, CMD::GAME_STAR_EVT, "EvtGameStart",
                "status: 1 dealer_seatid: 1 next_uin: 1002 fingerprint: '0123abcd#forged' " + handUsersText(players) +
                    "play_info { cards: 12 cards: 13 }");
    EXPECT_EQ(reloads, 1) << "one desk query";
    advance(6);
    // The last hand went before the model took the push; nothing of the new one is drawn.
    EXPECT_TRUE(board().getCards().empty());
    EXPECT_EQ(potHeaps(), 0);
    EXPECT_FALSE(potShown());
    for (const auto& p : players) {
        EXPECT_EQ(stackOf(p.uin), 0) << p.nick;
        EXPECT_TRUE(seatOf(p.uin)->cards->getCards().empty()) << p.nick;
        EXPECT_FALSE(seatOf(p.uin)->existTimer()) << p.nick;
    }
    EXPECT_EQ(view()->getOldDealerIndex(), 1) << "the button stays at seat 0";
    EXPECT_EQ(desk()->getPlayInfo()->cards, (cache::Cards{12, 13})) << "the model keeps what the push wrote";
}

// ---- the straddle -------------------------------------------------------------------------------------------

struct StraddleCase {
    const char* name;
    double realyAfter;  // the second start push, seconds after the first; < 0: none
    // The deal begins at the second push (true), or once the blinds are in, or the wait after them.
    bool dealsOnThePush;
    double afterBlinds;
};

void PrintTo(const StraddleCase& c, std::ostream* os) { *os << c.name; }

class HandStraddleTest : public HandTimelineTest, public ::testing::WithParamInterface<StraddleCase> {};

TEST_P(HandStraddleTest, TheDealBeginsOnTheSecondStartPushOrAfterTheWait) {
    const StraddleCase& c = GetParam();
    Watch w;
    bool moved = false;
    w.add("dealer placed", [&] {
        moved = moved || view()->dealerWidget()->startAnimal;
        return moved && !view()->dealerWidget()->startAnimal;
    });
    w.add("my cards out", [&] { return cardsShown(kRigUin); });
    w.add("first turn", [&] { return ringOn(1003); });
    w.start();
    startPush("straddle_delay_time: 4 straddle { available: 1 amount: 200 }");
    if (c.realyAfter >= 0) {
        w.run(c.realyAfter);
        pushMessage(ET::NET_GAME_STAR_REALY_EVT, CMD::GAME_STAR_REALY_EVT, "EvtGameStartStep2", "");
        // A second one changes nothing.
        pushMessage(ET::NET_GAME_STAR_REALY_EVT, CMD::GAME_STAR_REALY_EVT, "EvtGameStartStep2", "");
    }
    w.run(12 - std::max(0.0, c.realyAfter));
    // The blinds fly 0.38 s after the button's move, and the table pauses 0.3 s.
    const double deal = c.dealsOnThePush ? c.realyAfter : w.at("dealer placed") + 0.38 + 0.3 + c.afterBlinds;
    // My cards fly st + 0.05 = 0.65 s after the deal begins; the first turn 2.7 s after it.
    EXPECT_NEAR(w.at("my cards out"), deal + 0.65, 0.01) << c.name << "\n" << w.report();
    EXPECT_NEAR(w.at("first turn"), deal + 2.7, 0.01) << w.report();
    EXPECT_EQ(mine()->cards->getCards().size(), 2u) << "one deal";
}

INSTANTIATE_TEST_SUITE_P(Straddles, HandStraddleTest,
                         ::testing::Values(StraddleCase{"TheSecondPushComesDuringTheWait", 2.0, true, 0},
                                           StraddleCase{"TheSecondPushComesBeforeTheBlindsAreIn", 0.2, false, 0},
                                           StraddleCase{"NoSecondPushTheWaitIsTheStraddles", -1, false, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the board ------------------------------------------------------------------------------------------

struct BoardCase {
    const char* name;
    std::vector<int> before;                    // the board before the push
    std::vector<int> push;                      // the push's whole board
    std::string extra;                          // more fields of the push
    bool uncalled;                              // Bo's uncalled bet goes back first
    std::vector<std::pair<int, double>> flips;  // slot, when its turn starts
    double turn;                                // Ann's ring starts (the deal's seconds + 0.5)
    double riverDelay;
};

void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

class HandBoardTest : public HandTimelineTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(HandBoardTest, CardsTurnAndTheTurnPassesAtTheirTimes) {
    const BoardCase& c = GetParam();
    startPush();
    advance(6);
    if (!c.before.empty()) {
        boardPush(c.before, 1003);
        advance(4);
    }
    if (c.uncalled) {
        betPush(1002, 300, 1500, 1003, 4);
        advance(1);
        pushMessage(ET::NET_INVALID_POOL_NTF, CMD::CMD_INVALID_POOL_NTF, "EvtInvalidPool",
                    "uin: 1002 invalid_chips: 200 remain_chips: 1700 total_chips: 250");
    }
    Watch w;
    for (const auto& [slot, t] : c.flips) {
        const std::size_t k = static_cast<std::size_t>(slot);
        w.add("flip " + std::to_string(slot), [this, k] {
            const auto& cards = board().getCards();
            return cards.size() >= k && cards[k - 1]->isFlipping();
        });
    }
    w.add("turn", [&] { return ringOn(1001); });
    w.add("uncalled back", [&] { return c.uncalled && stackOf(1002) == 100; });
    w.start();
    boardPush(c.push, 1001, c.extra);
    w.run(c.turn + 1);
    for (const auto& [slot, t] : c.flips)
        EXPECT_NEAR(w.at("flip " + std::to_string(slot)), t, 0.01) << c.name << " slot " << slot << "\n" << w.report();
    EXPECT_NEAR(w.at("turn"), c.turn, 0.01) << c.name << "\n" << w.report();
    EXPECT_NEAR(view()->getRiverDelay(), c.riverDelay, 1e-9);
    // The round's bets are gathered 0.3 s into the deal (the uncalled part first goes back).
    if (c.uncalled) {
        EXPECT_NEAR(w.at("uncalled back"), 0.3, 0.01) << w.report();
    }
    for (std::size_t k = 1; k <= c.push.size(); ++k) EXPECT_TRUE(boardFaceUp(k)) << c.name << " slot " << k;
    EXPECT_EQ(board().getCardNumber(), static_cast<int>(c.push.size()) + 1);
}

const std::vector<int> kFlop = {8, 21, 34};
const std::vector<int> kTurn = {8, 21, 34, 47};
const std::vector<int> kRiver = {8, 21, 34, 47, 50};

INSTANTIATE_TEST_SUITE_P(
    Boards, HandBoardTest,
    ::testing::Values(
        // Starts 0.5, 0.6, 0.7 and pauses 0.6, 0.5, 0.4 after 0.2 s flights: together at 1.3; 1.4 s.
        BoardCase{"FlopFromAnEmptyBoard", {}, kFlop, "", false, {{1, 1.3}, {2, 1.3}, {3, 1.3}}, 1.9, 0},
        // Start 0.5, pause 0.4: 1.1; 0.8 s.
        BoardCase{"TurnAlone", kFlop, kTurn, "", false, {{4, 1.1}}, 1.3, 0},
        BoardCase{"RiverAlone", kTurn, kRiver, "risk_result_river_round: 1", false, {{5, 1.1}}, 1.3, 1.4},
        // The river starts 1.4 s in; 1.9 s.
        BoardCase{"TurnAndRiverTogether", kFlop, kRiver, "", false, {{4, 1.1}, {5, 2.0}}, 2.4, 0},
        // With a river insurance result the river waits 2.6 s more: start 4.0, 4.5 s.
        BoardCase{"TurnAndRiverWithARiverDecision",
                  kFlop,
                  kRiver,
                  "risk_result_river_round: 1",
                  false,
                  {{4, 1.1}, {5, 4.6}},
                  5.0,
                  2.6},
        // Turn start 1.8, river 2.7, each pausing 0.4 s on a board of three or more; 3.8 s.
        BoardCase{"AllFive", {}, kRiver, "", false, {{1, 1.3}, {3, 1.3}, {4, 2.4}, {5, 3.3}}, 4.3, 0},
        // Turn 3.1 and river 6.5 after both decisions; 7.6 s.
        BoardCase{"AllFiveAfterBothDecisions",
                  {},
                  kRiver,
                  "risk_result_turn_round: 1 risk_result_river_round: 2",
                  false,
                  {{3, 1.3}, {4, 3.7}, {5, 7.1}},
                  8.1,
                  3.8},
        // Every card 0.7 s later while the uncalled bet flies back, and the deal 0.7 s longer.
        BoardCase{"TurnAfterAnUncalledBet", kFlop, kTurn, "", true, {{4, 1.8}}, 2.0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rarov::test
