// The event bus: one handler per numeric event id, dispatched synchronously.
//
// Registering an id again replaces its handler; removing an id removes whatever handler it has
// then, whoever registered it. Ids without a handler (and ids that are not positive) are ignored
// without a word. The bus catches nothing: a failing handler fails the dispatch.
#pragma once

#include <any>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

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

    // Registers a handler that takes the argument as `Args`. A dispatch whose argument is of
    // another type is a programming error and throws std::logic_error.
    template <class Args, class Fn>
    void on(int id, Fn fn) {
        addEvent(id, [fn = std::move(fn), id](const std::any& a) -> std::any {
            const Args* p = std::any_cast<Args>(&a);
            if (!p) throw std::logic_error(wrongType(id, typeid(Args).name(), a));
            if constexpr (std::is_void_v<std::invoke_result_t<Fn&, const Args&>>) {
                fn(*p);
                return {};
            } else {
                return std::any(fn(*p));
            }
        });
    }

    // Registers a handler that takes no argument (whatever is dispatched is not read).
    template <class Fn>
    void on(int id, Fn fn) {
        addEvent(id, [fn = std::move(fn)](const std::any&) -> std::any {
            if constexpr (std::is_void_v<std::invoke_result_t<Fn&>>) {
                fn();
                return {};
            } else {
                return std::any(fn());
            }
        });
    }

private:
    static std::string wrongType(int id, const char* expected, const std::any& got);
    std::unordered_map<int, Handler> _handlers;
};

}  // namespace rarov
