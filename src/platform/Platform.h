// The host bridge (`zt.platform`): what the module asks of the host app. Each OS has its adapter;
// the desktop build and the tests use the desktop stub.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace rarov {

class Platform {
public:
    static constexpr const char* TAG = "Platform";
    virtual ~Platform() = default;

    // The host's language code for the texts ("en", "id", ...).
    virtual std::string getLang() = 0;
    // The registration record: openid, access token, sign, version, channel and the rest.
    virtual nlohmann::json getVokRegInfo() = 0;
    // Cache folders, each ending in a path separator.
    virtual std::string getVoiceCacheDirectory() = 0;
    virtual std::string getImageCacheDirectory() = 0;
    // Only the value true selects the test server host.
    virtual bool isDebugEnv() = 0;
};

}  // namespace rarov
