// Arguments of the global layer's events: GLOBAL_TOAST and GLOBAL_WAIT_EVENT.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace eng {
class Node;
}

namespace rarov {

struct ToastArgs {
    std::string txt;
    // Given by some callers; the toast does not use them.
    std::optional<double> time;
    std::optional<int> z_order;
    // Filled by the layer with itself before the record reaches the toast.
    std::weak_ptr<eng::Node> parent;
};

struct WaitArgs {
    std::string method;  // "show" or "hide"
    std::optional<std::string> txt;
};

}  // namespace rarov
