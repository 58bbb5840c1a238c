/*
 * Holds the process's one ProcessState, built on first use, and resets it in place.
 */
#include "runtime/ProcessState.h"

#include "eng/Director.h"
#include "eng/Scheduler.h"

namespace rarov {

ProcessState& ProcessState::get() {
    static ProcessState state;
    return state;
}

void ProcessState::reset() {
    ProcessState& s = get();
    if (s.SCHEDULER_COLLECT) {
        // Cancel first: the assignment below forgets the timer's id.
        if (auto* d = eng::Director::peekInstance()) d->getScheduler()->unschedule(*s.SCHEDULER_COLLECT);
    }
    s = ProcessState{};
}

}  // namespace rarov
