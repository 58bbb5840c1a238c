#include "platform/windows/DesktopHost.h"

#include <openssl/evp.h>

#include <cstdlib>

#include "eng/Director.h"
#include "eng/FileUtils.h"

namespace rarov {

namespace {
std::string writable() { return eng::Director::getInstance()->getFileUtils()->getWritablePath(); }
}  // namespace

DesktopPlatform::DesktopPlatform(nlohmann::json settings) : _settings(std::move(settings)) {
    if (!_settings.is_object()) _settings = nlohmann::json::object();
}

std::string DesktopPlatform::getLang() { return _settings.value("lang", std::string("en")); }

nlohmann::json DesktopPlatform::getVokRegInfo() {
    auto it = _settings.find("regInfo");
    return it != _settings.end() && it->is_object() ? *it : nlohmann::json::object();
}

std::string DesktopPlatform::folderSetting(const char* key, const char* fallback) const {
    std::string folder = _settings.value(key, std::string());
    if (folder.empty()) folder = writable() + fallback;
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string DesktopPlatform::getVoiceCacheDirectory() { return folderSetting("voiceCacheDir", "voice"); }
std::string DesktopPlatform::getImageCacheDirectory() { return folderSetting("imageCacheDir", "image"); }

bool DesktopPlatform::isDebugEnv() {
    auto it = _settings.find("debug");
    return it != _settings.end() && it->is_boolean() && it->get<bool>();
}

DesktopNative::DesktopNative(nlohmann::json settings) : _settings(std::move(settings)) {
    if (!_settings.is_object()) _settings = nlohmann::json::object();
}

std::string DesktopNative::getUpdatePath() {
    std::string w = writable();
    return w + "update";
}

std::string DesktopNative::md5(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string DesktopNative::secret(const char* key, const char* env) const {
    std::string v = _settings.value(key, std::string());
    if (v.empty())
        if (const char* e = std::getenv(env)) v = e;
    return v;
}

std::string DesktopNative::getSignKey() { return secret("signKey", "RAROV_SIGN_KEY"); }
std::string DesktopNative::getKey() { return secret("regKey", "RAROV_REG_KEY"); }

void DesktopNative::registerApplicationActions(std::function<void(const std::string&)> callback) {
    _actions = std::move(callback);
}

void DesktopNative::reportApplicationAction(const std::string& type) {
    if (_actions) _actions(type);
}

}  // namespace rarov
