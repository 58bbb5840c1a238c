// The main entry: builds one load of the module (the runtime, its configuration and the login
// object), then runs the start function under the error trap.
#pragma once

#include <memory>

#include "RarovApi/Runtime.h"

namespace rarov {

class RarovMain {
public:
    static constexpr const char* TAG = "RarovMain";
    static constexpr float kMemoryLineSeconds = 30;

    // The configuration runs before the trap is in place: its failures reach the host as they are.
    static std::unique_ptr<Runtime> load(HostServices host);
    // Starts the memory line once per process, then enters the first scene.
    static void start(Runtime& runtime);
    // Resident memory of the process in kilobytes; 0 when unknown.
    static long residentKilobytes();
};

}  // namespace rarov
