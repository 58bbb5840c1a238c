// expect-ok: the same headers and calls, rightly typed, build.
#include "common/ET.h"
#include "common/Seat.h"
#include "framework/event/GameEvent.h"

void sendSeat(rarov::SeatId) {}

void uses(rarov::GameEvent& bus) {
    bus.dispatch<rarov::ET::GLOBAL_TOAST>(rarov::ToastArgs{"text"});
    bus.dispatch<rarov::ET::FORCE_REFRESH_GAME_EVENT>();
    bus.on<rarov::ET::GLOBAL_TOAST>([](const rarov::ToastArgs&) {});
    sendSeat(rarov::SeatId(3));
}
