// The dialog manager's base: a registry from dialog names to dialog classes, and the open dialogs
// by name, at most one per name. Nothing else holds a dialog: it is opened, closed and refreshed
// by name through OPEN_VIEW_DIALOG, REMOVE_VIEW_DIALOG and REFRESH_VIEW_DIALOG, whose handlers
// the manager registers when its view is shown on the table view (and drops with
// clearModuleEvent). Every operation can be replaced by a table kind's manager.
//
// The registry stays open: a table kind's manager merges its own names over these with
// registerDialogClass, a name registered again taking the new class.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/TableEventArgs.h"
#include "modules/game/normalgame/dialog/DialogBase.h"
#include "framework/vc/IController.h"

namespace rarov {

class DialogView;

class AbstractDialogController : public IController {
public:
    static constexpr const char* TAG = "AbstractDialogController";
    // Where the shared confirm box stands, above every other dialog whatever their z-orders.
    static constexpr int kSimpleTipsZOrder = 90000;

    using Factory = DialogBase::Factory;

    virtual void handleOpenDialog(const DialogOpenParams& params);
    virtual void handleRemoveDialog(const RemoveDialogArgs& args);
    // The open dialog of the name, or null.
    virtual std::shared_ptr<DialogBase> getViewByName(const std::string& name) const;
    virtual void handleRefreshViewDialog(const RefreshDialogArgs& args);
    // Builds the registered class with the parameters, adds it to the manager's view and applies
    // the z-order rule; null when the class is missing or the dialog cannot be built.
    virtual std::shared_ptr<DialogBase> createView(const DialogOpenParams& params, std::optional<int> zorder);
    virtual Factory getDialogClass(const std::string& name) const;
    virtual void registerDialogClass(const std::map<std::string, Factory>& entries);
    // A z-order up to GAME_LAYER_DIALOG_ZORDER_TOP is applied; a larger one is not.
    virtual void setViewZorder(DialogBase& dialog, std::optional<int> zorder);
    // Run with the name after each new dialog is built.
    virtual void changeStyle(const std::string&) {}

    // The open dialogs by name.
    const std::map<std::string, std::shared_ptr<DialogBase>>& openDialogs() const { return views; }
    std::shared_ptr<DialogView> dialogView() const;

protected:
    AbstractDialogController() = default;
    friend class IController;

    void onInitModuleEvent() override;
    std::shared_ptr<IView> onInitView() override;

    std::map<std::string, Factory> tbDialogClass;
    std::map<std::string, std::shared_ptr<DialogBase>> views;
};

}  // namespace rarov
