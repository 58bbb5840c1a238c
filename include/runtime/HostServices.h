// What the host hands the module when it starts it: its host bridge and its host shell.
#pragma once

#include <memory>

namespace rarov {

class Platform;
class ZNative;

struct HostServices {
    std::shared_ptr<Platform> platform;
    std::shared_ptr<ZNative> native;
};

}  // namespace rarov
