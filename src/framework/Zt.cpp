#include "framework/Zt.h"

#include <SDL.h>

#include <cstring>

#include "eng/Director.h"
#include "eng/FileUtils.h"

namespace rarov {

std::string Device::codeForLanguage(std::string_view iso) {
    struct Row {
        const char* iso;
        const char* code;
    };
    static constexpr Row rows[] = {
        {"zh", "cn"}, {"fr", "fr"}, {"it", "it"}, {"de", "gr"}, {"es", "sp"}, {"ru", "ru"}, {"ko", "kr"},
        {"ja", "jp"}, {"hu", "hu"}, {"pt", "pt"}, {"ar", "ar"}, {"id", "id"}, {"in", "id"},
    };
    std::string lang(iso.substr(0, iso.find_first_of("-_")));
    for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Row& r : rows)
        if (lang == r.iso) return r.code;
    return "en";
}

Device Device::detect() {
    Device d;
#if defined(__ANDROID__)
    d.platform = "android";
#elif defined(__APPLE__)
    d.platform = "mac";
#elif defined(_WIN32)
    d.platform = "windows";
#elif defined(__linux__)
    d.platform = "linux";
#else
    d.platform = "unknown";
#endif
    d.model = "unknown";
    d.language = "en";
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language) d.language = codeForLanguage(locales[0].language);
        SDL_free(locales);
    }
    d.writablePath = eng::Director::getInstance()->getFileUtils()->getWritablePath();
    return d;
}

std::string ZtJson::encode(const nlohmann::json& value) { return value.dump(); }

std::optional<nlohmann::json> ZtJson::decode(std::string_view text) {
    auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

double ZtTime::getTime() const { return eng::Director::getInstance()->getWallTime(); }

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
void setLiveZt(Zt* zt) { g_liveZt = zt; }

}  // namespace rarov
