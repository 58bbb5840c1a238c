// The main entry: builds one load of the module (the runtime, its configuration and the login
// object), then runs the start function under the error trap.
#pragma once

#include <functional>
#include <memory>

#include "RarovApi/Runtime.h"

namespace rarov {

class RarovMain {
public:
    static constexpr const char* TAG = "RarovMain";
    static constexpr float kMemoryLineSeconds = 30;

    // What joins every load once it is configured: the login object, which sets the load's
    // `enterScene` (and `uploadError`). Kept for the process, so a load rebuilt after a hot
    // update gets its own login too; none by default.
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
