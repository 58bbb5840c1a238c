/*
 * Rotates seat numbers around `meIndex` to get screen places and back, rejecting out-of-range
 * input before the modulo.
 */
#include "common/Seat.h"

namespace rarov::seats {

namespace {
// In C++ `%` keeps a negative dividend's sign, hence the added limit; `limit` must not be 0.
int wrap(int value, int limit) { return ((value % limit) + limit) % limit; }
}  // namespace

std::optional<SeatPlace> placeOf(SeatId seat, std::optional<SeatId> meIndex, int seatLimit) {
    if (!meIndex || !isSeatOf(seat, seatLimit) || !isSeatOf(*meIndex, seatLimit)) return std::nullopt;
    // Seat 1, meIndex 7, limit 9: −6 wraps to 3, so place 4.
    return SeatPlace(wrap(seat.value - meIndex->value, seatLimit) + 1);
}

std::optional<SeatId> seatOf(SeatPlace place, std::optional<SeatId> meIndex, int seatLimit) {
    if (!isSeatLimit(seatLimit) || place.value < 0 || place.value > seatLimit) return std::nullopt;
    if (meIndex && !isSeatOf(*meIndex, seatLimit)) return std::nullopt;
    const int me = meIndex ? meIndex->value : 0;
    // Place 4 there gives 10, back to seat 1.
    return SeatId(wrap(place.value - 1 + me, seatLimit));
}

}  // namespace rarov::seats
