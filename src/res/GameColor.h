// Named colours of the module's texts and widgets. Callers name a key; nothing else in the module
// spells a colour value. A colour that follows the table style has one entry per style, named
// key + "_" + style; keys without such entries are the same in every style.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "eng/Math.h"
#include "res/StringMap.h"

namespace rarov {

class GameColor {
public:
    static constexpr const char* TAG = "GameColor";

    GameColor();

    // Absent for a key the table lacks; the caller decides what to draw.
    std::optional<eng::Color3B> get(std::string_view key) const;
    // The colour of key in table style `style`: key + "_" + style when that entry exists, else key.
    std::optional<eng::Color3B> getStyled(std::string_view key, int style) const;

private:
    StringMap<eng::Color3B> _colors;
};

}  // namespace rarov
