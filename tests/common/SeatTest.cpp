// Seat ids and seat places: the only conversions between them.
#include <gtest/gtest.h>

#include "common/Seat.h"

using namespace rarov;

namespace {

std::optional<int> place(int seat, std::optional<int> me, int limit) {
    auto p = seats::placeOf(SeatId(seat), me ? std::optional<SeatId>(SeatId(*me)) : std::nullopt, limit);
    return p ? std::optional<int>(p->value) : std::nullopt;
}
std::optional<int> seat(int place, std::optional<int> me, int limit) {
    auto s = seats::seatOf(SeatPlace(place), me ? std::optional<SeatId>(SeatId(*me)) : std::nullopt, limit);
    return s ? std::optional<int>(s->value) : std::nullopt;
}

TEST(SeatTest, PlacesFollowTheSeatShownAtTheBottom) {
    struct Case {
        int seat;
        std::optional<int> me;
        int limit;
        std::optional<int> place;
    };
    const Case cases[] = {
        {0, 0, 9, 1},
        {4, 0, 9, 5},
        {8, 0, 9, 9},  // meIndex 0: place = seat + 1
        {4, 4, 9, 1},
        {3, 4, 9, 9},
        {0, 4, 9, 6},  // the ring turns with meIndex
        {1, 1, 2, 1},
        {0, 1, 2, 2},                        // heads up
        {0, 0, 1, 1},                        // one seat
        {0, std::nullopt, 9, std::nullopt},  // no meIndex yet: no place
        {9, 0, 9, std::nullopt},             // a seat the table does not have
        {-1, 0, 9, std::nullopt},
        {0, 9, 9, std::nullopt},  // a meIndex the table does not have
        {0, 0, 0, std::nullopt},
        {0, 0, 10, std::nullopt},  // no table of that size: never a modulo by 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seat " << c.seat << " limit " << c.limit);
        EXPECT_EQ(place(c.seat, c.me, c.limit), c.place);
    }
}

TEST(SeatTest, SeatsOfPlacesAndTheRoundTripForEveryMeIndex) {
    EXPECT_EQ(seat(1, std::nullopt, 9), 0) << "before the first placement a place is its seat + 1";
    EXPECT_EQ(seat(5, std::nullopt, 9), 4);
    EXPECT_EQ(seat(0, std::nullopt, 9), 8) << "place 0 is the seat before place 1";
    EXPECT_EQ(seat(0, 3, 6), 2);
    EXPECT_EQ(seat(10, 0, 9), std::nullopt);
    EXPECT_EQ(seat(-1, 0, 9), std::nullopt);
    EXPECT_EQ(seat(1, 0, 0), std::nullopt);
    EXPECT_EQ(seat(1, 0, 10), std::nullopt);
    for (int limit = 1; limit <= seats::kMaxSeats; ++limit) {
        for (int me = 0; me < limit; ++me) {
            for (int s = 0; s < limit; ++s) {
                auto p = place(s, me, limit);
                ASSERT_TRUE(p) << limit << " " << me << " " << s;
                EXPECT_EQ(seat(*p, me, limit), s) << limit << " " << me << " " << s;
            }
        }
    }
}

}  // namespace
