// The boundary between the frame loop and the callbacks it runs (timers, update slots, action
// callbacks, touches, keys). With a handler installed, an exception that escapes a callback is
// handed to it and the frame goes on; without one it propagates, so tests see programming errors.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <type_traits>

namespace eng {

using CallbackErrorHandler = std::function<void(const std::string& what)>;

void setCallbackErrorHandler(CallbackErrorHandler handler);
bool hasCallbackErrorHandler();
void reportCallbackError(const std::string& what);

// Runs fn; on an escaped exception (with a handler installed) reports it and returns a
// value-initialised result.
template <class F>
auto guardedCall(F&& fn) -> decltype(fn()) {
    using R = decltype(fn());
    if (!hasCallbackErrorHandler()) return fn();
    try {
        return fn();
    } catch (const std::exception& e) {
        reportCallbackError(e.what());
    } catch (...) {
        reportCallbackError("unknown exception");
    }
    if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace eng
