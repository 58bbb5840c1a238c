// The host shell: the update folder, MD5, the two keys handed over at run time, the
// foreground/background callback and the round picture cut.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {
class Sprite;
}

namespace rarov {

class ZNative {
public:
    static constexpr const char* TAG = "ZNative";
    virtual ~ZNative() = default;

    // The folder a hot update writes to (without a trailing separator).
    virtual std::string getUpdatePath() = 0;
    // Lower-case hex MD5 of the exact bytes.
    virtual std::string md5(std::string_view bytes) = 0;
    // The envelope signing key and the registration key; never stored by the module, never logged.
    virtual std::string getSignKey() = 0;
    virtual std::string getKey() = 0;
    // The host calls back with "show" (foreground) or "hide" (background).
    virtual void registerApplicationActions(std::function<void(const std::string&)> callback) = 0;
    // The picture cut to the mask's round shape; null when either file is missing.
    virtual std::shared_ptr<eng::Sprite> getCirleImg(const std::string& maskPath, const std::string& picturePath) = 0;
};

}  // namespace rarov
