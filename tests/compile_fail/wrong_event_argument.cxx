// expect: the argument is not of the event's type
#include "common/ET.h"
#include "framework/event/GameEvent.h"

void uses(rarov::GameEvent& bus) { bus.dispatch<rarov::ET::GLOBAL_TOAST>(rarov::WaitArgs{rarov::WaitMethod::Show}); }
