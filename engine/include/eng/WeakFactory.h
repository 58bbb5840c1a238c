// Weak handles to an object, checked before use: a callback that may outlive its target holds one
// and does nothing once the target is gone.
//
// An object owned by a shared_ptr hands out weak_ptrs of itself (weak_from_this). Any other object
// keeps a WeakFactory as its LAST member, so that its handles die before the members they point
// into. A factory's handles (`WeakPtr`) go dead the moment the factory is destroyed, even while a
// scheduler entry guarded by it is running: code that destroys its owner from inside a callback
// and then asks a handle learns at once that the owner is gone. `guard()` is what the scheduler
// and the engine's other guarded calls take.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace eng {

namespace detail {
struct WeakFlag {
    bool valid = true;
};
}  // namespace detail

template <class T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(std::weak_ptr<detail::WeakFlag> flag, T* target) : _flag(std::move(flag)), _target(target) {}

    // The target while its factory lives, else null.
    T* lock() const {
        auto flag = _flag.lock();
        return flag && flag->valid ? _target : nullptr;
    }
    T* get() const { return lock(); }
    bool expired() const { return lock() == nullptr; }
    explicit operator bool() const { return !expired(); }

private:
    std::weak_ptr<detail::WeakFlag> _flag;
    T* _target = nullptr;
};

// A callable that runs fn(target, args...) while the target lives and does nothing (returning a
// value-initialised result) once it is gone. `weak` is a std::weak_ptr or an eng::WeakPtr.
template <class Handle, class Fn>
auto bindWeak(Handle weak, Fn fn) {
    using T = std::remove_reference_t<decltype(*weak.lock())>;
    // Constrained, so that asking whether it takes some arguments answers without a hard error.
    return [ weak = std::move(weak),
             fn = std::move(fn) ](auto&&... args) mutable -> std::invoke_result_t<Fn&, T&, decltype(args)...>
    requires std::is_invocable_v<Fn&, T&, decltype(args)...> {
        using R = std::invoke_result_t<Fn&, T&, decltype(args)...>;
        if (auto target = weak.lock()) return std::invoke(fn, *target, std::forward<decltype(args)>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    };
}

template <class T>
class WeakFactory {
public:
    explicit WeakFactory(T* owner) : _owner(owner), _flag(std::make_shared<detail::WeakFlag>()) {}
    ~WeakFactory() { drop(); }
    WeakFactory(const WeakFactory&) = delete;
    WeakFactory& operator=(const WeakFactory&) = delete;

    WeakPtr<T> weak() const { return WeakPtr<T>(_flag, _owner); }
    // For the scheduler and the engine's other guarded calls: alive while the factory is.
    std::weak_ptr<void> guard() const { return _flag; }
    // fn(owner, args...) while the owner lives.
    template <class Fn>
    auto bind(Fn fn) const {
        return bindWeak(weak(), std::move(fn));
    }
    // Every handle and guard given out so far goes dead; new ones work.
    void invalidate() {
        drop();
        _flag = std::make_shared<detail::WeakFlag>();
    }

private:
    void drop() {
        if (_flag) _flag->valid = false;
        _flag.reset();
    }

    T* _owner;
    std::shared_ptr<detail::WeakFlag> _flag;
};

}  // namespace eng
