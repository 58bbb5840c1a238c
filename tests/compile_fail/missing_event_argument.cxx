// expect: this event carries one argument
#include "common/ET.h"
#include "framework/event/GameEvent.h"

void uses(rarov::GameEvent& bus) { bus.dispatch<rarov::ET::GLOBAL_TOAST>(); }
