// Arguments of the bus events that several subsystems raise, one small struct per event kind.
#pragma once

#include <string>

namespace rarov {

// GLOBAL_TOAST: a short notice over everything.
struct GlobalToastArgs {
    std::string txt;
};

}  // namespace rarov
