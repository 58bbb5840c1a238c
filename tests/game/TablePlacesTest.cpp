// Where seats stand and who is shown where: the places for every seat count, the place of a seat
// for every seat shown at the bottom, the choice of that bottom seat, and a seat limit or a seat id
// the table cannot hold.
#include <gtest/gtest.h>

#include "game/TableFixture.h"

namespace rarov::test {
namespace {

using V = eng::Vec2;

struct SpotCase {
    int seats;
    std::vector<GameView::SeatSpot> spots;
};

// The seat template is 150 x 190 on the 750 x 1334 design: xC 300, xL 5, xR 595, xTL 182, xTR 418,
// yB 177, yT 1071, middle 667.
TEST(SeatSpotsTest, EverySeatCountHasItsPlacesAndPositionClasses) {
    const std::vector<SpotCase> cases = {
        {1, {{V(300, 177), 1}}},
        {2, {{V(300, 177), 1}, {V(300, 1071), 5}}},
        {3, {{V(300, 177), 1}, {V(5, 947), 3}, {V(595, 947), 8}}},
        {4, {{V(300, 177), 1}, {V(5, 747), 3}, {V(300, 1071), 5}, {V(595, 747), 8}}},
        {5, {{V(300, 177), 1}, {V(5, 747), 3}, {V(182, 1071), 5}, {V(418, 1071), 6}, {V(595, 747), 8}}},
        {6, {{V(300, 177), 1}, {V(5, 452), 2}, {V(5, 855), 4}, {V(300, 1071), 5}, {V(595, 855), 7}, {V(595, 452), 9}}},
        {7,
         {{V(300, 177), 1},
          {V(5, 452), 2},
          {V(5, 855), 4},
          {V(182, 1071), 5},
          {V(418, 1071), 6},
          {V(595, 855), 7},
          {V(595, 452), 9}}},
        {8,
         {{V(300, 177), 1},
          {V(5, 457), 2},
          {V(5, 690), 3},
          {V(5, 947), 4},
          {V(300, 1071), 5},
          {V(595, 947), 7},
          {V(595, 690), 8},
          {V(595, 457), 9}}},
        {9,
         {{V(300, 177), 1},
          {V(5, 457), 2},
          {V(5, 690), 3},
          {V(5, 947), 4},
          {V(182, 1071), 5},
          {V(418, 1071), 6},
          {V(595, 947), 7},
          {V(595, 690), 8},
          {V(595, 457), 9}}},
        {0, {}},
        {10, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        const auto got = GameView::seatSpots(c.seats, eng::Size(750, 1334), eng::Size(150, 190));
        ASSERT_EQ(got.size(), c.spots.size()) << c.seats << " seats";
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].pos.x, c.spots[i].pos.x, 0.5) << c.seats << " seats, place " << i + 1;
            EXPECT_NEAR(got[i].pos.y, c.spots[i].pos.y, 0.5) << c.seats << " seats, place " << i + 1;
            EXPECT_EQ(got[i].hashIndex, c.spots[i].hashIndex) << c.seats << " seats, place " << i + 1;
        }
    }
}

TEST(SeatSpotsTest, ATallerScreenScalesTheRowsAndKeepsTheColumns) {
    // 750 x 1624 (a long phone): sy = 1624 / 1334.
    const auto got = GameView::seatSpots(2, eng::Size(750, 1624), eng::Size(150, 190));
    ASSERT_EQ(got.size(), 2u);
    const double sy = 1624.0 / 1334.0;
    EXPECT_NEAR(got[0].pos.y, 272 * sy - 95, 0.5);
    EXPECT_NEAR(got[1].pos.y, 1624 - (168 + 95) * sy, 0.5);
    EXPECT_NEAR(got[1].pos.x, 300, 0.5);
}

struct MeIndexCase {
    const char* name;
    std::optional<int> before;  // the bottom seat shown before (none: a new view)
    std::vector<Seated> seated;
    int expected;
};

class TablePlacesTest : public TableFixture {
protected:
    // A new view, the bottom seat it showed before (I sat there, then stood up), then my entry, as a
    // spectator unless I am listed: the seat at the bottom.
    void placeAfter(const MeIndexCase& c) {
        manager().reloadGameView();
        if (c.before) {
            enterPush(kRigUin, {{kRigUin, *c.before, "me"}});
            standPush(kRigUin, {});
            ASSERT_EQ(view()->getMeIndex(), SeatId(*c.before)) << c.name;
        }
        enterPush(kRigUin, c.seated);
        EXPECT_EQ(view()->getMeIndex(), SeatId(c.expected)) << c.name << dump();
    }
};

TEST_F(TablePlacesTest, APlaceAndItsSeatConvertBothWaysForEveryBottomSeat) {
    for (int seats : {2, 6, 9}) {
        for (int mine = 0; mine < seats; ++mine) {
            enterPush(kRigUin, {{kRigUin, mine, "me"}}, seats);
            ASSERT_EQ(view()->getMeIndex(), SeatId(mine)) << seats << " seats";
            EXPECT_EQ(view()->getUserIndex(SeatId(mine)), SeatPlace(1)) << "my seat is at the bottom";
            for (int s = 0; s < seats; ++s) {
                const auto place = view()->getUserIndex(SeatId(s));
                ASSERT_TRUE(place) << seats << " seats, seat " << s;
                EXPECT_EQ(place->value, (s - mine + seats) % seats + 1);
                EXPECT_EQ(view()->getRightIndex(*place), SeatId(s));
            }
            EXPECT_FALSE(view()->getUserIndex(SeatId(seats))) << "a seat beyond the table has no place";
            EXPECT_FALSE(view()->getUserIndex(SeatId(-1)));
        }
    }
}

TEST_F(TablePlacesTest, TheBottomSeatIsMineElseTheFreeOldOneElseSeatZero) {
    const std::vector<MeIndexCase> cases = {
        {"a new view with nobody I know: seat 0", std::nullopt, {{1001, 3, "a"}}, 0},
        {"my seat", std::nullopt, {{1001, 2, "a"}, {kRigUin, 5, "me"}}, 5},
        {"me later in the list than a player on the old seat", 4, {{1001, 4, "a"}, {kRigUin, 6, "me"}}, 6},
        {"the old bottom seat while it stays free", 4, {{1001, 2, "a"}}, 4},
        {"the old bottom seat taken by another: seat 0", 4, {{1001, 4, "a"}}, 0},
    };
    for (const auto& c : cases) placeAfter(c);
}

// A desk that follows a watched player, as the sit-and-go and tournament desks do.
class WatchedDesk : public cache::Desk {
public:
    using cache::Desk::Desk;
    std::optional<std::int64_t> getViewUin() const override { return watched; }
    std::optional<std::int64_t> watched;
};

TEST_F(TablePlacesTest, ASpectatorOfAWatchedPlayerSeesThatPlayerAtTheBottom) {
    auto desk = cache::Desk::create<WatchedDesk>(rt->cache->deskContext());
    desk->watched = 1002;
    rt->cache->desk = desk;
    manager().reloadGameView();
    enterPush(kRigUin, {{1001, 1, "a"}, {1002, 6, "watched"}});
    EXPECT_EQ(view()->getMeIndex(), SeatId(6));
    EXPECT_EQ(nameAt(place(1)), "watched") << dump();
    EXPECT_EQ(nameAt(place(5)), "a");
}

// Seat 0 is a seat like any other: at a desk with a watched player, my seat 0 and a free old
// bottom seat 0 stay at the bottom.
TEST_F(TablePlacesTest, SeatZeroStaysAtTheBottomAtADeskWithAWatchedPlayer) {
    const std::vector<MeIndexCase> cases = {
        {"me at seat 0", std::nullopt, {{kRigUin, 0, "me"}, {1002, 3, "watched"}}, 0},
        {"me at seat 0, listed after the watched player", std::nullopt, {{1002, 3, "watched"}, {kRigUin, 0, "me"}}, 0},
        {"the old bottom seat 0 while it stays free", 0, {{1002, 3, "watched"}}, 0},
        {"the old bottom seat 0 taken by another", 0, {{1001, 0, "a"}, {1002, 3, "watched"}}, 3},
        {"the watched player at seat 0", std::nullopt, {{1001, 2, "a"}, {1002, 0, "watched"}}, 0},
    };
    for (const auto& c : cases) {
        auto desk = cache::Desk::create<WatchedDesk>(rt->cache->deskContext());
        desk->watched = 1002;
        rt->cache->desk = desk;
        placeAfter(c);
    }
}

TEST_F(TablePlacesTest, ASeatLimitOutsideOneToNineGivesNoSeatsAndNoPlaces) {
    for (int seats : {0, 10}) {
        enterPush(kRigUin, {{1001, 0, "a"}}, seats);
        EXPECT_TRUE(view()->rightUsers().empty()) << seats;
        EXPECT_TRUE(view()->seatButtons().empty()) << seats;
        EXPECT_EQ(view()->myInitselfWidget(), nullptr) << seats;
        EXPECT_FALSE(view()->getUserIndex(SeatId(0))) << seats;
        EXPECT_FALSE(view()->getRightIndex(SeatPlace(1))) << seats;
        // Later pushes find nobody to draw and nothing breaks.
        sitPush(1002, {{1001, 0, "a"}, {1002, 1, "b"}});
        standPush(1002, {{1001, 0, "a"}});
        EXPECT_TRUE(view()->users().empty());
    }
}

TEST_F(TablePlacesTest, APlayerOnASeatOutsideTheTableIsNotShown) {
    enterPush(kRigUin, {{1001, 1, "a"}, {1002, 6, "beyond"}, {1003, -2, "negative"}}, 6);
    EXPECT_EQ(shownPlaces(), std::vector<int>{2}) << dump();
    EXPECT_EQ(nameAt(place(2)), "a");
    EXPECT_EQ(view()->users().size(), 1u);
    // The empty places of a six-seat table still offer their seat buttons.
    EXPECT_EQ(seatButtonPlaces(), (std::vector<int>{1, 3, 4, 5, 6})) << dump();
}

}  // namespace
}  // namespace rarov::test
