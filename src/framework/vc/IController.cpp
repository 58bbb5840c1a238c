/*
 * Drives a view through creation, showing, hiding and removal, calling the subclass hooks on the
 * way and tying the module handlers to the time between the view's creation and its removal.
 */
#include "framework/vc/IController.h"

#include <stdexcept>

#include "framework/Zt.h"

namespace rarov {

GameEvent& IController::bus() {
    Zt* zt = liveZt();
    if (!zt) throw std::logic_error("no module load is live");
    return zt->event;
}

void IController::showView(eng::Node* parent, std::optional<int> zOrder) {
    if (!_view) {
        if (!parent) return;
        auto view = onInitView();
        if (!view) return;
        _view = view;
        if (zOrder) view->setLocalZOrder(*zOrder);
        parent->addChild(view, view->getLocalZOrder());
        // Module handlers come only once the view is in the scene.
        onInitModuleEvent();
        onShowView();
        return;
    }
    // A view that exists keeps its parent, z-order and handlers; only its visibility changes, and
    // showing a visible one does nothing.
    if (!_view->isVisible()) {
        _view->setVisible(true);
        onShowView();
    }
}

void IController::removeView() {
    if (!_view) return;
    onRemoveView();
    // Cleared after the hook, which can still read the view, and before the view leaves the scene,
    // so a nested removeView returns at once.
    auto view = std::move(_view);
    _view = nullptr;
    view->removeFromParent(true);
    clearModuleEvent();
}

void IController::hideView() {
    if (!_view || !_view->isVisible()) return;
    _view->setVisible(false);
    onHideView();
}

void IController::clearModuleEvent() {
    GameEvent& b = bus();
    for (int id : eventList) b.removeEvent(id);
    eventList.clear();
}

}  // namespace rarov
