// The base of every screen controller. A controller owns its view from showView to removeView;
// the handlers it registers as module events go with the view, global events stay.
//
// Construction is in two phases (make<T>() then init()), so that the global-event hook reaches
// the subclass.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "eng/WeakFactory.h"
#include "framework/event/GameEvent.h"
#include "framework/vc/IView.h"

namespace rarov {

class IController : public std::enable_shared_from_this<IController> {
public:
    static constexpr const char* TAG = "IController";

    template <class T, class... A>
    static std::shared_ptr<T> make(A&&... args) {
        std::shared_ptr<T> c(new T(std::forward<A>(args)...));
        c->init();
        return c;
    }
    virtual ~IController() = default;
    IController(const IController&) = delete;
    IController& operator=(const IController&) = delete;

    std::shared_ptr<IView> getView() const { return _view; }
    // Makes the view on first use and adds it to `parent`; shows a hidden view again.
    void showView(eng::Node* parent, std::optional<int> zOrder = std::nullopt);
    void removeView();
    void hideView();

    // Registered until the view is removed.
    template <int Id, class Fn>
    void addModuleEvent(Fn fn) {
        bus().on<Id>(std::move(fn));
        eventList.push_back(Id);
    }
    // Registered for good (the base never removes it).
    template <int Id, class Fn>
    void addGlobalEvent(Fn fn) {
        bus().on<Id>(std::move(fn));
    }
    void clearModuleEvent();

    const std::vector<int>& getEventList() const { return eventList; }

protected:
    IController() = default;

    // fn(self, args...) while this controller lives: what every handler and reply callback that
    // may outlive the controller is built with.
    template <class Self, class Fn>
    auto with(Fn fn) {
        return eng::bindWeak(std::weak_ptr<Self>(std::static_pointer_cast<Self>(shared_from_this())), std::move(fn));
    }
    // Runs the global-event hook; called once by make().
    virtual void init() { onInitGlobalEvent(); }

    virtual void onInitModuleEvent() {}
    virtual void onInitGlobalEvent() {}
    virtual std::shared_ptr<IView> onInitView() { return nullptr; }
    virtual void onRemoveView() {}
    virtual void onShowView() {}
    virtual void onHideView() {}

    static GameEvent& bus();

    std::vector<int> eventList;
    std::shared_ptr<IView> _view;
};

}  // namespace rarov
