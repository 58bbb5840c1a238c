// Seat numbers of two kinds that must never be mixed: `SeatId`, the server's 0-based seat (on the
// wire and in the desk model), and `SeatPlace`, the 1-based place on screen, numbered clockwise
// from 1 at the bottom centre, where the local (or watched) player sits. They are distinct types
// and the only conversions between them are here, so a place can never be sent as a seat id.
//
// `meIndex` is the seat id shown at place 1 (absent before the first placement).
#pragma once

#include <compare>
#include <optional>

namespace rarov {

struct SeatId {
    int value = 0;
    constexpr explicit SeatId(int v) : value(v) {}
    constexpr auto operator<=>(const SeatId&) const = default;
};

struct SeatPlace {
    int value = 1;
    constexpr explicit SeatPlace(int v) : value(v) {}
    constexpr auto operator<=>(const SeatPlace&) const = default;
};

namespace seats {

// Tables have 1 to 9 seats; any other seat limit gives no places and no seats.
inline constexpr int kMaxSeats = 9;
constexpr bool isSeatLimit(int seatLimit) { return seatLimit >= 1 && seatLimit <= kMaxSeats; }
constexpr bool isSeatOf(SeatId seat, int seatLimit) {
    return isSeatLimit(seatLimit) && seat.value >= 0 && seat.value < seatLimit;
}
constexpr bool isPlaceOf(SeatPlace place, int seatLimit) {
    return isSeatLimit(seatLimit) && place.value >= 1 && place.value <= seatLimit;
}

// The place of a seat: (seat − meIndex + limit) mod limit + 1. Absent without meIndex, for a seat
// limit outside 1..9 and for a seat (or meIndex) outside the table.
std::optional<SeatPlace> placeOf(SeatId seat, std::optional<SeatId> meIndex, int seatLimit);

// The seat of a place: (place − 1 + meIndex) mod limit; before the first placement (no meIndex)
// place − 1. Place 0 is the seat before place 1 (limit − 1 with meIndex 0). Absent for a seat
// limit outside 1..9 and for a place (or meIndex) outside 0..limit.
std::optional<SeatId> seatOf(SeatPlace place, std::optional<SeatId> meIndex, int seatLimit);

}  // namespace seats

}  // namespace rarov
