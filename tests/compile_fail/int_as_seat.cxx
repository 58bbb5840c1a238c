// expect: SeatId
#include "common/Seat.h"

void sendSeat(rarov::SeatId) {}

void uses() { sendSeat(3); }
