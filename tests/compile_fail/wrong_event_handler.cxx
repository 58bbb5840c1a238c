// expect: the handler does not take the event's argument type
#include "common/ET.h"
#include "framework/event/GameEvent.h"

void uses(rarov::GameEvent& bus) { bus.on<rarov::ET::GLOBAL_TOAST>([](const rarov::WaitArgs&) {}); }
