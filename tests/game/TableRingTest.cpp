// The ring of seats turning when I sit down away from the bottom, and the dealer button's moves.
#include <gtest/gtest.h>

#include "modules/game/normalgame/DealerMarkers.h"

#include <cmath>

#include "eng/ui/Button.h"
#include "game/TableFixture.h"
#include "modules/game/normalgame/components/Dealer.h"

namespace rarov::test {
namespace {

struct RollCase {
    const char* name;
    int seats;
    int mySeat;   // the seat I sit down at, with seat 0 at the bottom before
    int steps;    // places the ring turns
    int towards;  // +1 towards higher places, -1 towards lower
};

void PrintTo(const RollCase& c, std::ostream* os) { *os << c.name; }

class TableRingTest : public TableFixture, public ::testing::WithParamInterface<RollCase> {
protected:
    eng::Vec2 spot(int place) const { return view()->places().at(static_cast<std::size_t>(place - 1)).pos; }
    static float distance(eng::Vec2 a, eng::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_P(TableRingTest, MySeatTurnsToTheBottomTheShorterWay) {
    const RollCase& c = GetParam();
    // A spectator sees seat 0 at the bottom; a player at seat 0 stays there until the ring turns.
    enterPush(kRigUin, {{1001, 0, "zero"}}, c.seats);
    ASSERT_EQ(view()->getMeIndex(), SeatId(0));
    const int p = c.mySeat + 1;

    sitPush(kRigUin, {{1001, 0, "zero"}, {kRigUin, c.mySeat, "me"}});
    ASSERT_TRUE(view()->isRollingSeat()) << dump();
    auto mine = place(p);
    EXPECT_EQ(view()->myselfWidget(), mine) << "while it turns I am shown on the place widget";
    EXPECT_EQ(nameAt(mine), "me");

    // Two steps in, my widget stands at the place two steps along the way.
    advance(2 * SeatRing::kRollStep + 0.001);
    const int along = ((p - 1 + c.towards * 2) % c.seats + c.seats) % c.seats + 1;
    EXPECT_LT(distance(mine->getPosition(), spot(along)), 6.0f) << c.name << ": at place " << along << dump();

    // The turn lasts steps x 0.15 s, then everybody stands at their new place.
    advance((c.steps - 2) * SeatRing::kRollStep - 0.02);
    EXPECT_TRUE(view()->isRollingSeat()) << c.name << ": still turning just before its end";
    advance(0.05);
    EXPECT_FALSE(view()->isRollingSeat()) << c.name;
    EXPECT_EQ(view()->getMeIndex(), SeatId(c.mySeat));
    EXPECT_EQ(view()->myselfWidget(), view()->myInitselfWidget());
    EXPECT_EQ(nameAt(view()->myInitselfWidget()), "me");
    EXPECT_TRUE(view()->myInitselfWidget()->isVisible());
    const int zeroPlace = (0 - c.mySeat + c.seats) % c.seats + 1;
    EXPECT_EQ(nameAt(place(zeroPlace)), "zero") << dump();
    for (const auto& seat : view()->rightUsers())
        EXPECT_LT(distance(seat->getPosition(), spot(seat->index.value)), 0.5f) << "place " << seat->index.value;
    for (const auto& b : view()->seatButtons()) {
        const eng::Vec2 centre = spot(b->index.value) + eng::Vec2(75, 55);  // the 150 x 110 seat's centre
        EXPECT_LT(distance(b->getPosition(), centre), 0.5f) << "button " << b->index.value;
    }
}

INSTANTIATE_TEST_SUITE_P(Rings, TableRingTest,
                         ::testing::Values(RollCase{"NineSeatsMeAtFourTurnsFourLower", 9, 4, 4, -1},
                                           RollCase{"NineSeatsMeAtFiveTurnsFourHigher", 9, 5, 4, +1},
                                           RollCase{"EightSeatsATieTurnsLower", 8, 4, 4, -1},
                                           RollCase{"SixSeatsATieTurnsLower", 6, 3, 3, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

class TableRingStillTest : public TableFixture {};

TEST_F(TableRingStillTest, TwoSeatsOrMySeatAlreadyAtTheBottomPlaceAtOnce) {
    enterPush(kRigUin, {{1001, 0, "zero"}}, 2);
    sitPush(kRigUin, {{1001, 0, "zero"}, {kRigUin, 1, "me"}});
    EXPECT_FALSE(view()->isRollingSeat());
    EXPECT_EQ(nameAt(view()->myInitselfWidget()), "me");
    EXPECT_EQ(nameAt(place(2)), "zero");

    manager().reloadGameView();
    enterPush(kRigUin, {}, 9);
    sitPush(kRigUin, {{kRigUin, 0, "me"}});
    EXPECT_FALSE(view()->isRollingSeat());
    EXPECT_EQ(view()->myselfWidget(), view()->myInitselfWidget());
}

TEST_F(TableRingStillTest, StandingUpKeepsMyOldSeatAtTheBottomUntilSomeoneTakesIt) {
    enterPush(kRigUin, {{kRigUin, 4, "me"}, {1001, 6, "a"}});
    ASSERT_EQ(view()->getMeIndex(), SeatId(4));
    standPush(kRigUin, {{1001, 6, "a"}});
    EXPECT_EQ(view()->getMeIndex(), SeatId(4));
    EXPECT_FALSE(view()->myInitselfWidget()->isVisible());
    auto button = view()->seatButton(SeatPlace(1));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible()) << "the empty bottom seat offers itself" << dump();
    EXPECT_FALSE(button->isSeatedLook());
    EXPECT_EQ(nameAt(place(3)), "a");
    EXPECT_EQ(desk()->getSelectedToSetDown(), std::optional<SeatPlace>(SeatPlace(1)))
        << "my place is remembered for a later sit-down";

    // Another player takes my old seat: the whole ring falls back to seat 0 at the bottom.
    sitPush(1002, {{1001, 6, "a"}, {1002, 4, "b"}});
    EXPECT_EQ(view()->getMeIndex(), SeatId(0));
    EXPECT_EQ(nameAt(place(5)), "b") << dump();
    EXPECT_EQ(nameAt(place(7)), "a");
}

TEST_F(TableRingStillTest, TheDealerButtonIsPlacedAtOnceAndThenMovesAtItsSpeed) {
    enterPush(kRigUin, {{kRigUin, 0, "me"}, {1001, 4, "a"}}, 9, "dealer_seatid: 0");
    auto dealer = view()->dealerWidget();
    ASSERT_TRUE(dealer->isVisible());
    // At my seat: my seat's offset, 8 further right.
    EXPECT_NEAR(dealer->getPositionX(), 300 + 145 + 8, 0.5);
    EXPECT_NEAR(dealer->getPositionY(), 217 + 55, 0.5);
    EXPECT_EQ(dealer->getLocalZOrder(), DealerMarkers::DEALER_Z);

    desk()->dealer_seatid = SeatId(4);
    const eng::Vec2 from = dealer->getPosition();
    const eng::Vec2 to = eng::Vec2(182 + 147, 1111 + 68);  // place 5, position class 5
    const float seconds = view()->updateDealer();
    EXPECT_NEAR(seconds, std::hypot(to.x - from.x, to.y - from.y) / 2000, 1e-3);
    EXPECT_EQ(dealer->getLocalZOrder(), DealerMarkers::MOVEING_Z) << "above the seats while it moves";
    EXPECT_EQ(view()->updateDealer(), 0) << "a button already on its way to the place";
    advance(seconds + 0.05);
    EXPECT_NEAR(dealer->getPositionX(), to.x, 0.5);
    EXPECT_NEAR(dealer->getPositionY(), to.y, 0.5);
    EXPECT_EQ(dealer->getLocalZOrder(), DealerMarkers::DEALER_Z);
    EXPECT_FALSE(dealer->startAnimal);
}

}  // namespace
}  // namespace rarov::test
