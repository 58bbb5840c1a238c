// The main entry: builds one load of the module (the runtime, its configuration and the login
// object), then runs the start function under the error trap.
#pragma once

#include <functional>
#include <memory>

#include "runtime/Runtime.h"

namespace rarov {

class RarovMain {
public:
    static constexpr const char* TAG = "RarovMain";
    static constexpr float kMemoryLineSeconds = 30;

    // Run last on every load, once the login object is in place: a test seam that may replace
    // the load's `enterScene`, to drive loads and their rebuilds without a game server. Kept for
    // the process, so a load rebuilt after a hot update gets it too; none by default.
    using LoginHook = std::function<void(Runtime&)>;
    static void setLoginHook(LoginHook hook);

    // The configuration runs before the trap is in place: its failures reach the host as they are.
    // The login hook runs last.
    static std::unique_ptr<Runtime> load(HostServices host);
    // Starts the memory line once per process, then enters the first scene.
    static void start(Runtime& runtime);
    // Resident memory of the process in kilobytes; 0 when unknown.
    static long residentKilobytes();
};

}  // namespace rarov
