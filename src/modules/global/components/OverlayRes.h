// Lookups of the overlays in the live runtime's resource, colour and text tables, with the
// fallbacks they draw with when a table or a key is missing (a test runtime without tables).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "eng/Math.h"
#include "res/GameColor.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov::overlay {

inline std::optional<std::string> res(std::string_view key) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameRes) return std::nullopt;
    return rt->gameRes->get(key);
}

// A font of `GameRes`; the engine's default font stands in for a missing key.
inline std::string font(std::string_view key) { return res(key).value_or("Arial"); }

inline eng::Color3B color(std::string_view key, eng::Color3B fallback = eng::Color3B::WHITE) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameColor) return fallback;
    return rt->gameColor->get(key).value_or(fallback);
}

inline eng::Color4B opaque(eng::Color3B c) { return eng::Color4B(c.r, c.g, c.b, 255); }

inline const GameTxt* txt() {
    Runtime* rt = Runtime::peek();
    return rt ? rt->gameTxt.get() : nullptr;
}

inline std::string text(std::string_view key) {
    const GameTxt* t = txt();
    return t ? t->get(key).value_or("") : "";
}

}  // namespace rarov::overlay
