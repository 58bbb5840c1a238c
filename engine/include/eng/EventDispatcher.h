// Placeholder: the touch and key dispatcher (being written).
#pragma once

namespace eng {
class Node;
class EventDispatcher {
public:
    void removeListenersForNode(Node*) {}
    void removeAllListeners() {}
};
}  // namespace eng
