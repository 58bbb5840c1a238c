// A rendered string (see eng/TextCache.h): its metrics, its glyph masks, and the coloured
// pictures labels made of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eng/Math.h"
#include "eng/TextCache.h"

struct SDL_Surface;

namespace eng {

class Texture;

// The colours a label draws a string in; those of effects it does not have are left at zero,
// so they do not keep apart pictures that look the same.
struct TextColors {
    Color4B text{0, 0, 0, 0};
    Color4B outline{0, 0, 0, 0};
    Color4B shadow{0, 0, 0, 0};
    bool operator==(const TextColors&) const = default;
};

struct TextShape {
    TextKey key;
    uint64_t fontGeneration = 0;  // the fonts' generation the key's pointers belong to
    TTF_Font* outlineFont = nullptr;

    // Known once measured.
    std::string fitted;  // what SDL_ttf renders: the text cut at the texture's limits
    bool renders = false;
    int bodyW = 0, bodyH = 0;  // the glyphs' surface, its height cut at the limit
    int lineCount = 0;
    float lineSkip = 0;

    // Alpha masks of the glyphs and of the outline (row-major, one byte a pixel); made when the
    // string is first drawn.
    bool rasterised = false;
    int maskW = 0, maskH = 0, rimW = 0, rimH = 0;
    std::vector<uint8_t> body, rim;

    struct Picture {
        TextColors colors;
        std::weak_ptr<Texture> texture;
        Vec2 blockOrigin;
    };
    // Coloured pictures that labels hold, so labels showing the same string alike share one.
    std::vector<Picture> pictures;

    bool cached = false;  // its bytes count in the cache
    size_t bytes() const;
};

// Measures the key's text from glyph metrics as SDL_ttf will render it, cut at the texture's
// limits; needs the key's fonts open.
void measureShape(TextShape& shape);
// Renders the masks once; false when SDL_ttf renders nothing.
bool rasteriseShape(TextShape& shape);
// The picture of a rasterised string in these colours (RGBA32, straight alpha) and where the
// text's block starts in it, in pixels from the top left; null when it cannot be made.
SDL_Surface* composeShape(const TextShape& shape, const TextColors& colors, Vec2* blockOrigin);

}  // namespace eng
