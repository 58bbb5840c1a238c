#include "platform/PlatformFactory.h"

#include "platform/android/AndroidPlatform.h"
#include "platform/ios/IosPlatform.h"
#include "platform/windows/DesktopHost.h"

namespace rarov {

std::shared_ptr<Platform> makePlatform(const std::string& name, const HostSeams& seams, BridgeContext context) {
    if (name == "android") return std::make_shared<AndroidPlatform>(seams.java, std::move(context));
    if (name == "ios") return std::make_shared<IosPlatform>(seams.objc, std::move(context));
    // The Linux and Mac desktop builds are desktop test builds like the Windows one.
    if (name == "windows" || name == "linux" || name == "mac") {
        auto stub = std::make_shared<DesktopPlatform>(seams.desktopSettings);
        stub->context = std::move(context);
        return stub;
    }
    return nullptr;
}

}  // namespace rarov
