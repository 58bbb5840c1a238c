// expect: HasEventSig
#include "common/ET.h"
#include "framework/event/GameEvent.h"

// One past the last id: common/EventTypes.h gives it no signature.
void uses(rarov::GameEvent& bus) { bus.dispatch<rarov::ET::kIdCount + 1>(); }
