// expect: SeatPlace
#include "common/Seat.h"

// A SeatPlace passed where a SeatId is expected must not compile.
void sendSeat(rarov::SeatId) {}

void uses() { sendSeat(rarov::SeatPlace(3)); }
