// Picks the bridge adapter by the platform name that `device` of `zt` reports.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Platform.h"

namespace rarov {

class JavaBridge;
class ObjcBridge;

// What each adapter stands on; only the one of the chosen platform is used.
struct HostSeams {
    std::shared_ptr<JavaBridge> java;
    std::shared_ptr<ObjcBridge> objc;
    nlohmann::json desktopSettings = nlohmann::json::object();
};

// "android", "ios" or "windows" (the desktop stub); null for any other name.
std::shared_ptr<Platform> makePlatform(const std::string& platformName, const HostSeams& seams,
                                       BridgeContext context = {});

}  // namespace rarov
