// A hand's timeline on the table, on the manual clock: when the dealer button, the antes, their
// collection, the blinds, the deal and the first turn happen after a start push; the board deals
// with their waits; the turn hand-off; a new hand while the last one's steps are pending; the
// straddle's deal; what a failed check leaves on the table.
#include <gtest/gtest.h>

#include <cmath>

#include "common/Util.h"
#include "game/HandFixture.h"

namespace rarov::test {
namespace {

namespace GC = GameConstants;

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

}  // namespace
}  // namespace rarov::test
