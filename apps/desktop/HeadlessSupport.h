// What the test player's parts (its play, the all-in decisions, the dialogs) look at the table
// with: the running table's controller, where a node's middle is on the screen, and whether a
// node is shown at all.
#pragma once

#include <memory>

#include "eng/Node.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/game/normalgame/GameController.h"
#include "runtime/Runtime.h"

namespace rarov::desktop::headless {

inline std::shared_ptr<GameController> gameController() {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->moduleManager) return nullptr;
    return std::dynamic_pointer_cast<GameController>(rt->moduleManager->game);
}

inline eng::Vec2 centreOf(const eng::Node& n) {
    return n.convertToWorldSpace({n.getContentSize().width / 2, n.getContentSize().height / 2});
}

// A node and every parent of it visible.
inline bool onScreen(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace rarov::desktop::headless
