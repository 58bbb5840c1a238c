/*
 * Makes the layer through a factory, as its constructor is protected.
 */
#include "modules/game/normalgame/dialog/DialogView.h"

namespace rarov {

std::shared_ptr<DialogView> DialogView::create() {
    std::shared_ptr<DialogView> view(new DialogView());
    view->setName(TAG);
    return view;
}

}  // namespace rarov
