// What a host app calls: start the module with its host bridge and host shell, pump it once a
// frame (or let the engine's loop run it), and end it. This folder (include/) is the embedding
// API: a host needs it and the engine's headers, nothing of src/.
//
//     rarov::HostServices host{myPlatform, myNative};
//     std::string error;
//     if (!rarov::RarovApi::start(host, &error)) report(error);
//     every frame:  rarov::RarovApi::pump(dt);
//     when done:    rarov::RarovApi::end();
#pragma once

#include <string>

#include "platform/Platform.h"
#include "platform/ZNative.h"
#include "runtime/HostServices.h"

namespace rarov {

class RarovApi {
public:
    static constexpr const char* TAG = "RarovApi";

    // Builds one load of the module and runs its start function. False, with the reason, when
    // the configuration fails (the host sees that failure, the module stays down).
    static bool start(HostServices host, std::string* error = nullptr);
    // One frame of the module: everything the engine's frame loop runs. A module that was ended
    // is taken down here, between frames; one that asked for a restart (`Runtime::restart`, after
    // a hot update) is torn down and built again from start-up here, its start function run.
    static void pump(float dt);
    // The end function: the bus empties, the server link stops, the scene goes, and the load is
    // taken down at the end of the frame.
    static void end();
    static bool isRunning();
};

}  // namespace rarov
