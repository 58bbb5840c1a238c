/*
 * Builds a plain view that carries nothing but the given name.
 */
#include "modules/game/normalgame/neighbours/SubControllers.h"

namespace rarov {

std::shared_ptr<IView> inertSubControllerLayer(const char* name) {
    auto layer = IView::create();
    layer->setName(name);
    return layer;
}

}  // namespace rarov
