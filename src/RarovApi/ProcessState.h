// What outlives a rebuild of the module's runtime: the memory timer and the hot-update mark.
#pragma once

#include <optional>

#include "eng/Node.h"

namespace rarov {

struct ProcessState {
    // The 30-second memory line; one per process.
    std::optional<eng::TimerId> SCHEDULER_COLLECT;
    // Set once a hot update has been installed in this process.
    bool ALREADY_HOTUPADED = false;

    static ProcessState& get();
    // Back to a fresh process (tests), cancelling the timer.
    static void reset();
};

}  // namespace rarov
