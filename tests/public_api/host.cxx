// A host of the module as the embedding API lets one be written: with include/ and the engine's
// headers on its path and nothing else, so a header of include/ that reaches into src/ (or into
// protobuf or OpenSSL) fails this build.
#include <memory>
#include <string>

#include "RarovApi/RarovApi.h"
#include "platform/PlatformFactory.h"
#include "platform/android/JavaBridge.h"
#include "platform/ios/ObjcBridge.h"

bool runModule(std::shared_ptr<rarov::JavaBridge> java, std::shared_ptr<rarov::ZNative> shell) {
    rarov::HostSeams seams;
    seams.java = std::move(java);
    rarov::HostServices host{rarov::makePlatform("android", seams), std::move(shell)};
    std::string error;
    if (!rarov::RarovApi::start(host, &error)) return false;
    rarov::RarovApi::pump(1.0f / 60);
    rarov::RarovApi::end();
    return !rarov::RarovApi::isRunning();
}
