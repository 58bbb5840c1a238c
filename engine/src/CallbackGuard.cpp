#include "eng/CallbackGuard.h"

namespace eng {

namespace {
CallbackErrorHandler& handlerSlot() {
    static CallbackErrorHandler h;
    return h;
}
bool g_reporting = false;
}  // namespace

void setCallbackErrorHandler(CallbackErrorHandler handler) { handlerSlot() = std::move(handler); }

bool hasCallbackErrorHandler() { return static_cast<bool>(handlerSlot()); }

void reportCallbackError(const std::string& what) {
    // A handler that fails itself must not recurse into itself.
    if (g_reporting || !handlerSlot()) return;
    g_reporting = true;
    auto h = handlerSlot();
    try {
        h(what);
    } catch (...) {
    }
    g_reporting = false;
}

}  // namespace eng
