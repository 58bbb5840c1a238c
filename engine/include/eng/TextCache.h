// Rendered strings that labels share: a text in a font, pixel size, wrap width, alignment and
// effects, measured at once and rasterised into glyph masks when first drawn. Colours are not
// part of it (see Label), so a name or an amount that comes back in another colour, or on
// another label, is served without rendering again.
//
// Bounded in entries and bytes; the least recently used string goes first. A label keeps the
// string it shows, so eviction only stops the sharing. One cache per process, reached by
// getInstance(); game thread only. It forgets everything when the fonts are closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace eng {

struct TextShape;

// What shapes the pixels of a text. The alphas are the layers' colour alphas: SDL_ttf combines
// overlapping glyphs of a translucent colour in a way no tint of an opaque mask reproduces.
struct TextKey {
    TTF_Font* font = nullptr;  // the body font; with the outline it names the outline font
    std::string text;          // newlines normalised, cut to the byte limit
    int wrap = 0;              // SDL_ttf's wrap width in pixels; 0: no wrapping
    int align = 0;             // SDL_ttf's line alignment
    int outline = 0;           // pixels; 0 for none
    bool shadow = false;
    int shadowX = 0, shadowY = 0;            // the shadow's offset in pixels, y down
    int shadowReachX = 0, shadowReachY = 0;  // what the shadow takes from the texture limit
    uint8_t bodyAlpha = 255, rimAlpha = 255;

    bool operator==(const TextKey& o) const;
};

struct TextKeyHash {
    size_t operator()(const TextKey& k) const;
};

class TextCache {
public:
    static constexpr size_t kMaxEntries = 2048;
    static constexpr size_t kMaxBytes = 16u * 1024 * 1024;

    static TextCache* getInstance();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The string for a key, measured on a miss (never rasterised here); null when the key has no
    // font. `outlineFont` is the body font with the key's outline.
    std::shared_ptr<TextShape> get(const TextKey& key, TTF_Font* outlineFont);
    // The glyph masks of a string, rasterised once; false when there is nothing to draw.
    bool ensureRasterised(TextShape& shape);

    size_t getEntryCount() const { return _byKey.size(); }
    size_t getByteCount() const { return _bytes; }
    // Strings rasterised since the process started.
    uint64_t getRasterCount() const { return _rasterCount; }
    void clear();

private:
    TextCache() = default;
    using Order = std::list<std::shared_ptr<TextShape>>;
    std::shared_ptr<TextShape> find(const TextKey& key);
    std::shared_ptr<TextShape> insert(std::shared_ptr<TextShape> shape);
    void trim();
    void checkFonts();

    Order _order;  // most recently used first
    std::unordered_map<TextKey, Order::iterator, TextKeyHash> _byKey;
    size_t _bytes = 0;
    uint64_t _rasterCount = 0;
    uint64_t _fontGeneration = 0;
};

}  // namespace eng
