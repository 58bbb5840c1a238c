// expect: this event has no argument type yet
#include "common/ET.h"
#include "framework/event/GameEvent.h"

namespace rarov {
template <>
struct EventSig<200001> {
    using Args = EventPending;
    using Result = void;
};
}  // namespace rarov

void uses(rarov::GameEvent& bus) { bus.dispatch<200001>(); }
