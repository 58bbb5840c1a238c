/*
 * Gathers device facts, wraps JSON and the wall clock, and supplies random numbers for the
 * framework table. Device detection has two stages: a probe reads the build target, system
 * language and writable path, then a mapping that depends on the probe alone turns them into
 * names. A plain global pointer gives access to the current table without owning it, so whoever
 * sets it must clear it before the table is destroyed.
 */
#include "framework/Zt.h"

#include <SDL.h>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include <cstring>

#include "eng/Director.h"
#include "eng/FileUtils.h"

namespace rarov {

std::string Device::codeForLanguage(std::string_view iso) {
    struct Row {
        const char* iso;
        const char* code;
    };
    // "in" is the older ISO code for Indonesian, so it maps to the same code as "id".
    static constexpr Row rows[] = {
        {"zh", "cn"}, {"fr", "fr"}, {"it", "it"}, {"de", "gr"}, {"es", "sp"}, {"ru", "ru"}, {"ko", "kr"},
        {"ja", "jp"}, {"hu", "hu"}, {"pt", "pt"}, {"ar", "ar"}, {"id", "id"}, {"in", "id"},
    };
    // Keeps only the part before a region or script: "zh-Hans" and "ZH_TW" both become "zh" and
    // give "cn". With no separator the whole text is kept.
    std::string lang(iso.substr(0, iso.find_first_of("-_")));
    for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Row& r : rows)
        if (lang == r.iso) return r.code;
    return "en";
}

DeviceProbe DeviceProbe::ofThisMachine() {
    // The order of the branches matters: iOS also defines __APPLE__, and the phone and WinRT
    // builds also define _WIN32, so the narrower tests must come before the general ones.
    DeviceProbe p;
#if defined(__ANDROID__)
    p.target = Target::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    p.target = Target::Ios;
    p.tablet = SDL_IsTablet() == SDL_TRUE;
#elif defined(__APPLE__)
    p.target = Target::Mac;
#elif defined(_WIN32) && defined(WINAPI_FAMILY) && defined(WINAPI_FAMILY_PHONE_APP) && \
    WINAPI_FAMILY == WINAPI_FAMILY_PHONE_APP
    p.target = Target::WindowsPhone;
#elif defined(_WIN32) && defined(__WINRT__)
    p.target = Target::WinRT;
#elif defined(_WIN32)
    p.target = Target::Windows;
#elif defined(__linux__)
    p.target = Target::Linux;
#else
    p.target = Target::Other;
#endif
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // The list is in order of preference, so the first entry is the one wanted. It is copied
        // into a std::string before the list is freed.
        if (locales[0].language) p.systemLanguage = locales[0].language;
        SDL_free(locales);
    }
    p.writablePath = eng::Director::getInstance()->getFileUtils()->getWritablePath();
    return p;
}

Device Device::detect(const DeviceProbe& probe) {
    using T = DeviceProbe::Target;
    Device d;
    switch (probe.target) {
    case T::Android: d.platform = "android"; break;
    case T::Ios: d.platform = "ios"; break;
    case T::Mac: d.platform = "mac"; break;
    case T::Windows: d.platform = "windows"; break;
    case T::WinRT: d.platform = "winrt"; break;
    case T::WindowsPhone: d.platform = "wp8"; break;
    // The desktop build's own name: it picks the desktop stub like "windows" and "mac".
    case T::Linux: d.platform = "linux"; break;
    case T::Other: d.platform = "unknown"; break;
    }
    d.model = probe.target == T::Ios ? (probe.tablet ? "ipad" : "iphone") : "unknown";
    d.language = probe.systemLanguage.empty() ? "en" : codeForLanguage(probe.systemLanguage);
    d.writablePath = probe.writablePath;
    return d;
}

// Strings inside the value must be valid UTF-8; dump() throws on anything else.
std::string ZtJson::encode(const nlohmann::json& value) { return value.dump(); }

std::optional<nlohmann::json> ZtJson::decode(std::string_view text) {
    // The false turns exceptions off, so bad text comes back as a discarded value. The text "null"
    // is valid and yields a JSON null, not an empty optional.
    auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

double ZtTime::getTime() const { return eng::Director::getInstance()->getWallTime(); }

// Uses the bit pattern of the double, since a cast to an integer would drop the fraction and give
// 1.25 and 1.5 the same seed. Equal seeds repeat the same sequence.
void Zt::seedRandom(double seed) {
    uint64_t bits = 0;
    static_assert(sizeof(bits) == sizeof(seed));
    std::memcpy(&bits, &seed, sizeof(bits));
    _rng.seed(bits);
}

double Zt::random() { return std::uniform_real_distribution<double>(0.0, 1.0)(_rng); }

namespace {
Zt* g_liveZt = nullptr;
}

Zt* liveZt() { return g_liveZt; }
// The log is a member of the table, so this pointer lasts no longer than the table does; callers
// must expect null when none is set.
Log* liveLog() { return g_liveZt ? &g_liveZt->log : nullptr; }
void setLiveZt(Zt* zt) { g_liveZt = zt; }

}  // namespace rarov
