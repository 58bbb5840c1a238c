// The desktop build's host: the host bridge and host shell of a desktop test run, answering
// from a settings record (JSON) instead of a host app.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Platform.h"
#include "platform/ZNative.h"

namespace rarov {

class DesktopPlatform : public Platform {
public:
    static constexpr const char* TAG = "DesktopPlatform";
    // Keys read: "lang", "regInfo", "voiceCacheDir", "imageCacheDir", "debug".
    explicit DesktopPlatform(nlohmann::json settings);

    std::string getLang() override;
    nlohmann::json getVokRegInfo() override;
    std::string getVoiceCacheDirectory() override;
    std::string getImageCacheDirectory() override;
    bool isDebugEnv() override;

    nlohmann::json& settings() { return _settings; }

private:
    std::string folderSetting(const char* key, const char* fallback) const;
    nlohmann::json _settings;
};

class DesktopNative : public ZNative {
public:
    static constexpr const char* TAG = "DesktopNative";
    // Keys read: "signKey" and "regKey" (else the environment's RAROV_SIGN_KEY / RAROV_REG_KEY).
    explicit DesktopNative(nlohmann::json settings);

    std::string getUpdatePath() override;
    std::string md5(std::string_view bytes) override;
    std::string getSignKey() override;
    std::string getKey() override;
    void registerApplicationActions(std::function<void(const std::string&)> callback) override;

    // What the window's minimise/restore (or a test) reports: "show" or "hide".
    void reportApplicationAction(const std::string& type);

private:
    std::string secret(const char* key, const char* env) const;
    nlohmann::json _settings;
    std::function<void(const std::string&)> _actions;
};

}  // namespace rarov
