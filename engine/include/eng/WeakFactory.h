// Weak handles to an object, checked before use: a callback that may outlive its target holds one
// and does nothing once the target is gone.
//
// An object owned by a shared_ptr hands out weak_ptrs of itself (weak_from_this). Any other object
// keeps a WeakFactory as its LAST member, so that its handles die before the members they point
// into; the factory's handles are plain std::weak_ptr too, and `guard()` is what the scheduler
// takes. Handles never keep the object alive: the frame loop has one thread, so a handle that
// locks stays valid for the length of the call unless the call itself destroys the object.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace eng {

// A callable that runs fn(target, args...) while the target lives and does nothing (returning a
// value-initialised result) once it is gone.
template <class T, class Fn>
auto bindWeak(std::weak_ptr<T> weak, Fn fn) {
    // Constrained, so that asking whether it takes some arguments answers without a hard error.
    return [weak = std::move(weak), fn = std::move(fn)](auto&&... args) mutable
           -> std::invoke_result_t<Fn&, T&, decltype(args)...>
               requires std::is_invocable_v<Fn&, T&, decltype(args)...>
    {
        using R = std::invoke_result_t<Fn&, T&, decltype(args)...>;
        if (auto target = weak.lock()) return std::invoke(fn, *target, std::forward<decltype(args)>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    };
}

template <class T>
class WeakFactory {
public:
    explicit WeakFactory(T* owner) : _owner(owner), _token(makeToken(owner)) {}
    ~WeakFactory() { _token.reset(); }
    WeakFactory(const WeakFactory&) = delete;
    WeakFactory& operator=(const WeakFactory&) = delete;

    std::weak_ptr<T> weak() const { return _token; }
    // For the scheduler and the engine's other guarded calls.
    std::weak_ptr<void> guard() const { return _token; }
    // fn(owner, args...) while the owner lives.
    template <class Fn>
    auto bind(Fn fn) const {
        return bindWeak(weak(), std::move(fn));
    }
    // Every handle given out so far goes dead; new ones work.
    void invalidate() { _token = makeToken(_owner); }

private:
    static std::shared_ptr<T> makeToken(T* owner) { return std::shared_ptr<T>(owner, [](T*) {}); }

    T* _owner;
    std::shared_ptr<T> _token;
};

}  // namespace eng
