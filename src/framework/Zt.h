// The framework table `zt`: log, event bus, JSON, wall clock, device facts and a random source;
// the host bridge and the download caches join it at start-up.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "framework/event/GameEvent.h"
#include "framework/log/Log.h"

namespace rarov {

class Platform;
class Downloader;

// What device detection reads of the build and the machine. Tests hand in their own, so every
// target can be checked on the one the tests run on.
struct DeviceProbe {
    enum class Target { Android, Ios, Mac, Windows, WinRT, WindowsPhone, Linux, Other };
    Target target = Target::Other;
    // On iOS: the device is an iPad.
    bool tablet = false;
    // The system's preferred language as an ISO 639-1 code, with or without a region; empty
    // when the system names none.
    std::string systemLanguage;
    std::string writablePath;

    // The target this build was compiled for, and the machine it runs on.
    static DeviceProbe ofThisMachine();
};

struct Device {
    // "android", "ios", "mac", "windows", "winrt", "wp8", "linux" (the desktop build) or "unknown".
    std::string platform;
    // "iphone" or "ipad" on iOS, "unknown" everywhere else.
    std::string model;
    std::string language;
    std::string writablePath;

    // The module's two-letter code for a system language given as an ISO 639-1 code; the codes
    // of Chinese, German, Spanish, Korean and Japanese are the module's own ("cn", "gr", "sp",
    // "kr", "jp"), and every language not listed is "en".
    static std::string codeForLanguage(std::string_view isoLanguage);
    static Device detect(const DeviceProbe& probe);
    // Facts of the machine the module runs on.
    static Device detect() { return detect(DeviceProbe::ofThisMachine()); }
};

struct ZtJson {
    static std::string encode(const nlohmann::json& value);
    // Nothing when the text is not JSON.
    static std::optional<nlohmann::json> decode(std::string_view text);
};

struct ZtTime {
    // The wall clock in seconds since the epoch, with fractions.
    double getTime() const;
};

struct Zt {
    Log log;
    GameEvent event;
    ZtJson json;
    ZtTime time;
    Device device;
    Platform* platform = nullptr;
    Downloader* downloader = nullptr;
    Downloader* downloaderVoice = nullptr;

    // Uniform in [0, 1), from a generator seeded with the wall clock when the table was made.
    double random();
    void seedRandom(double seed);

private:
    std::mt19937_64 _rng;
};

// The framework table of the live load, for the framework's own parts (the global log functions,
// the controllers' bus); null while no load is up. The runtime sets it for its lifetime.
Zt* liveZt();
void setLiveZt(Zt* zt);

}  // namespace rarov
