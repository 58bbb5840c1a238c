// The base of every in-table dialog: a layer over the table with a dimming colour beneath, a
// holder of the window's size at the screen centre that the open animation fades and scales, and
// the dialog's layout inside the holder, covering the screen.
//
// Built in two phases by create<T>(params): the constructor keeps what the subclass reads before
// the base steps, then construct() runs those steps in order through the subclass's hooks
// (createRoot, initUI, initWithData, initAni, changeStyle), and finally onCreated(), where a
// dialog goes on as its own constructor would.
//
// A dialog never takes itself off the screen: close() asks the dialog manager by its name
// (REMOVE_VIEW_DIALOG), which forgets it and calls remove(), so the manager's list always matches
// what is shown. The node's name is the name the dialog was opened under.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/TableEventArgs.h"
#include "eng/ErrorOr.h"
#include "eng/Node.h"
#include "eng/WeakFactory.h"
#include "eng/ui/Widget.h"
#include "modules/game/TableContext.h"

namespace rarov {

class DialogBase : public eng::Layer {
public:
    static constexpr const char* TAG = "DialogBase";
    // The dimming colour when the opener names none.
    static constexpr eng::Color4B kDefaultBgColor{0, 0, 0, 51};
    // Where the open animation starts and how long it runs.
    static constexpr float kOpenScale = 0.4f;
    static constexpr float kOpenSeconds = 0.1f;

    // What the dialog registry keeps per name: builds the dialog from the open parameters, or
    // answers null (logged) when it cannot be built.
    using Factory = std::function<std::shared_ptr<DialogBase>(const DialogOpenParams&)>;

    template <class T>
    static eng::ErrorOr<std::shared_ptr<T>> create(const DialogOpenParams& params) {
        std::shared_ptr<T> dialog(new T(params));
        ENG_TRY_VOID(static_cast<DialogBase&>(*dialog).construct(params));
        static_cast<DialogBase&>(*dialog).onCreated();
        return dialog;
    }
    template <class T>
    static Factory factory() {
        return [](const DialogOpenParams& params) -> std::shared_ptr<DialogBase> {
            auto made = create<T>(params);
            if (!made) {
                logFailure(params.name, made.error().reason);
                return nullptr;
            }
            return *made;
        };
    }

    // ---- what the manager and the openers use ----
    // Asks the manager to take the dialog away (REMOVE_VIEW_DIALOG with its name).
    virtual void close();
    // Takes the dialog off the screen; its actions and delayed calls end with it. Called by the
    // manager only.
    virtual void remove();
    eng::Node* getActionNode() const { return actionNode.get(); }
    const std::shared_ptr<eng::ui::Widget>& getRoot() const { return gui; }
    bool isModal() const { return isModel; }
    // A layout widget of this dialog by name, or null.
    std::shared_ptr<eng::ui::Widget> widgetNamed(const std::string& name) const { return refs().find(name); }

    // Registers a widget with the table-style registry under `resKey` (it is styled at once and
    // again on every style change), or drops it from the registry.
    static void styleWidget(const std::shared_ptr<eng::Node>& widget, const std::string& resKey);
    static void unstyleWidget(const std::shared_ptr<eng::Node>& widget);

    eng::Size winSize;
    bool isModel = false;
    std::shared_ptr<eng::Node> actionNode;
    std::shared_ptr<eng::ui::Widget> gui;

protected:
    explicit DialogBase(const DialogOpenParams& params);

    // ---- the construction steps, in order; each can be replaced ----
    virtual eng::ErrorOr<void> init(const DialogOpenParams& params);
    virtual void initModel(const std::any& data);
    virtual void addActionNode();
    virtual eng::ErrorOr<void> createUI(const std::optional<std::string>& jsonFile);
    // The layout; the base loads `jsonFile`, else the confirm box's layout.
    virtual eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> createRoot(const std::optional<std::string>& jsonFile);
    virtual void initRoot();
    virtual eng::ErrorOr<void> initUI() { return {}; }
    virtual void initWithData(const std::any&) {}
    virtual void initAni();
    virtual void changeStyle();
    // After the base steps: what a dialog's own constructor does once the base has built it.
    virtual void onCreated() {}

    // ---- helpers for the dialogs ----
    // The layout's widgets by name; a missing one is an error naming the file and the widget.
    table::LayoutRefs refs() const { return table::LayoutRefs(gui, _layoutFile); }
    // The layout of a `GameRes` key, remembered for the errors of refs().
    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> loadLayoutOf(const char* resKey);
    // The open animation from `scale`: fade in and grow to full size together.
    void playOpenAnimation(float scale);
    // Gives a widget of the layout, when it has one, the table style's picture or colour of
    // `resKey` through the table-style registry, which restyles it on a style change.
    void styleWidget(const std::string& widgetName, const std::string& resKey);

    // fn(self, args...) while this dialog lives: what its touch handlers are built with.
    template <class Self, class Fn>
    auto bindSelf(Fn fn) {
        return eng::bindWeak(std::weak_ptr<Self>(std::static_pointer_cast<Self>(shared_from_this())), std::move(fn));
    }

private:
    eng::ErrorOr<void> construct(const DialogOpenParams& params);
    static void logFailure(const std::string& name, const std::string& reason);

    std::optional<eng::Color4B> _bgColor;
    std::string _layoutFile;
};

}  // namespace rarov
