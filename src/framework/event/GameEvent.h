// The event bus: one handler per numeric event id, dispatched synchronously.
//
// Registering an id again replaces its handler; removing an id removes whatever handler it has
// then, whoever registered it. Ids without a handler (and ids that are not positive) are ignored
// without a word. The bus catches nothing: a failing handler fails the dispatch.
//
// The module dispatches and handles through the typed members (`dispatch<ET::X>(args)`,
// `on<ET::X>(fn)`), which check the argument against the id's signature (EventSig) when they are
// built; an id without a signature has neither. The untyped ones serve the server link's pushes, whose id is known only at run time (the
// push table is checked against the signatures where it is written), and tests.
#pragma once

#include <any>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "framework/event/EventSig.h"

namespace rarov {

class GameEvent {
public:
    using Handler = std::function<std::any(const std::any&)>;

    void addEvent(int id, Handler handler);
    void removeEvent(int id);
    void removeAllEvent();
    bool hasEvent(int id) const { return _handlers.count(id) != 0; }
    size_t size() const { return _handlers.size(); }

    // The handler's result for one id; nothing for an id without a handler.
    std::any dispatchEvent(int id, const std::any& args = {});
    // Each id in order with the same argument; results are dropped.
    void dispatchEvent(std::initializer_list<int> ids, const std::any& args = {});
    void dispatchEvent(const std::vector<int>& ids, const std::any& args = {});

    // Dispatches an event whose argument type is checked against the id's signature: the one
    // argument of that type, or none for an event that carries nothing.
    template <int Id, class... A>
    requires(HasEventSig<Id>) DispatchResultOf<Id> dispatch(A&&... args) {
        using Args = EventArgsOf<Id>;
        using Result = EventResultOf<Id>;
        std::any payload;
        if constexpr (std::is_void_v<Args>) {
            static_assert(sizeof...(A) == 0, "this event carries no argument");
        } else {
            static_assert(sizeof...(A) == 1, "this event carries one argument");
            static_assert((std::is_same_v<std::remove_cvref_t<A>, Args> && ...),
                          "the argument is not of the event's type");
            payload = std::any(Args(std::forward<A>(args)...));
        }
        std::any result = dispatchEvent(Id, payload);
        if constexpr (!std::is_void_v<Result>) {
            if (const Result* r = std::any_cast<Result>(&result)) return *r;
            return std::nullopt;
        }
    }

    // Registers the handler of an id: it takes `const Args&` (or nothing, for an event that
    // carries nothing or whose argument it does not read) and returns the id's result type.
    template <int Id, class Fn>
    requires(HasEventSig<Id>) void on(Fn fn) {
        using Args = EventArgsOf<Id>;
        using Result = EventResultOf<Id>;
        if constexpr (std::is_void_v<Args>) {
            static_assert(std::is_invocable_v<Fn&>, "this event carries no argument: the handler takes none");
        } else {
            static_assert(std::is_invocable_v<Fn&> || std::is_invocable_v<Fn&, const Args&>,
                          "the handler does not take the event's argument type");
        }
        addEvent(Id, [fn = std::move(fn)](const std::any& a) mutable -> std::any {
            if constexpr (std::is_void_v<Args> || std::is_invocable_v<Fn&>) {
                return wrap<Result>(fn);
            } else {
                const Args* p = std::any_cast<Args>(&a);
                if (!p) throw std::logic_error(wrongType(Id, typeid(Args).name(), a));
                return wrap<Result>([&] { return fn(*p); });
            }
        });
    }

private:
    template <class Result, class F>
    static std::any wrap(F&& f) {
        if constexpr (std::is_void_v<Result>) {
            f();
            return {};
        } else {
            return std::any(Result(f()));
        }
    }
    static std::string wrongType(int id, const char* expected, const std::any& got);
    std::unordered_map<int, Handler> _handlers;
};

}  // namespace rarov
