/*
 * Handles the open, remove and refresh events by looking names up in two maps, one of factories
 * and one of open dialogs. Opening runs the factory, attaches the result to the manager's view and
 * enters it in `views` last, so a dialog that fails to build leaves no entry. Closing goes the
 * other way: the entry goes first, then the dialog leaves the screen.
 */
#include "modules/game/normalgame/dialog/AbstractDialogController.h"

#include <vector>

#include "common/ET.h"
#include "common/GameConstants.h"
#include "framework/log/Log.h"
#include "modules/game/normalgame/dialog/DialogView.h"

namespace rarov {

namespace GC = GameConstants;

void AbstractDialogController::onInitModuleEvent() {
    using C = AbstractDialogController;
    addModuleEvent<ET::OPEN_VIEW_DIALOG>(with<C>([](C& c, const DialogOpenParams& p) { c.handleOpenDialog(p); }));
    addModuleEvent<ET::REMOVE_VIEW_DIALOG>(with<C>([](C& c, const RemoveDialogArgs& a) { c.handleRemoveDialog(a); }));
    addModuleEvent<ET::REFRESH_VIEW_DIALOG>(
        with<C>([](C& c, const RefreshDialogArgs& a) { c.handleRefreshViewDialog(a); }));
}

std::shared_ptr<IView> AbstractDialogController::onInitView() { return DialogView::create(); }

std::shared_ptr<DialogView> AbstractDialogController::dialogView() const {
    // The cast is unchecked: it holds because onInitView makes a DialogView, so an override of
    // onInitView must return one too.
    return std::static_pointer_cast<DialogView>(getView());
}

void AbstractDialogController::handleOpenDialog(const DialogOpenParams& params) {
    if (params.name.empty() || !getDialogClass(params.name)) return;
    // One dialog a name: a second request is dropped with its data.
    if (views.count(params.name)) return;
    // Until this returns the name has no entry, so a remove or refresh of it raised during
    // construction finds nothing.
    auto dialog = createView(params, params.zorder);
    if (!dialog) return;
    views[params.name] = dialog;
    changeStyle(params.name);
}

void AbstractDialogController::handleRemoveDialog(const RemoveDialogArgs& args) {
    if (args.name.empty()) return;
    if (args.name == "all") {
        // Forgotten first, so that whatever a dialog's remove() raises sees none of them open.
        auto all = std::move(views);
        // A moved-from map is valid but not promised to be empty, hence the explicit clear.
        views.clear();
        for (auto& [name, dialog] : all) dialog->remove();
        return;
    }
    auto it = views.find(args.name);
    if (it == views.end()) return;
    // Held until remove() returns: a dialog may be closed from inside its own button handler.
    auto dialog = std::move(it->second);
    views.erase(it);
    dialog->remove();
}

std::shared_ptr<DialogBase> AbstractDialogController::getViewByName(const std::string& name) const {
    auto it = views.find(name);
    return it == views.end() ? nullptr : it->second;
}

void AbstractDialogController::handleRefreshViewDialog(const RefreshDialogArgs& args) {
    if (args.name.empty() || !args.cb) return;
    // The local pointer keeps the dialog alive through the callback, even if the callback closes
    // it.
    if (auto dialog = getViewByName(args.name)) args.cb(*dialog);
}

std::shared_ptr<DialogBase> AbstractDialogController::createView(const DialogOpenParams& params,
                                                                 std::optional<int> zorder) {
    auto make = getDialogClass(params.name);
    auto view = getView();
    if (!make || !view) return nullptr;
    auto dialog = make(params);
    if (!dialog) return nullptr;
    view->addChild(dialog, 0);
    // Without a z-order, or with one above the top, the dialog keeps the 0 it was just added with;
    // a value equal to the top is applied.
    setViewZorder(*dialog, zorder);
    return dialog;
}

AbstractDialogController::Factory AbstractDialogController::getDialogClass(const std::string& name) const {
    auto it = tbDialogClass.find(name);
    return it == tbDialogClass.end() ? nullptr : it->second;
}

void AbstractDialogController::registerDialogClass(const std::map<std::string, Factory>& entries) {
    // Names absent from `entries` keep their factory, and dialogs already open are not rebuilt.
    for (const auto& [name, make] : entries) tbDialogClass[name] = make;
}

void AbstractDialogController::setViewZorder(DialogBase& dialog, std::optional<int> zorder) {
    if (!zorder) return;
    if (*zorder > GC::GAME_LAYER_DIALOG_ZORDER_TOP) {
        logd("超出最高层级 ZORDER_TOP = " + std::to_string(GC::GAME_LAYER_DIALOG_ZORDER_TOP), TAG);
        return;
    }
    dialog.setLocalZOrder(*zorder);
}

}  // namespace rarov
