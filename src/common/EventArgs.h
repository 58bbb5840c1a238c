// Arguments of the bus events that several subsystems raise, one small struct per event kind.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace eng {
class Node;
}

namespace rarov {

// GLOBAL_TOAST: a short notice over everything.
struct GlobalToastArgs {
    std::string txt;
    // Given by some callers; the toast does not use them.
    std::optional<double> time;
    std::optional<int> z_order;
    // Filled by the global layer with itself before the record reaches the toast.
    std::weak_ptr<eng::Node> parent;
};

// GLOBAL_WAIT_EVENT: the wait overlay.
struct GlobalWaitArgs {
    std::string method;  // "show" or "hide"
    std::optional<std::string> txt;
};

}  // namespace rarov
