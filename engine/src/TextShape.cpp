#include "TextShape.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "eng/Label.h"

namespace eng {

namespace {

// The byte length of the first `chars` characters of UTF-8 text.
size_t utf8Prefix(std::string_view s, int chars) {
    size_t i = 0;
    for (int n = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (n++ == chars) break;
    }
    return i;
}

// One character of UTF-8 from `i`, decoded as SDL_ttf does (a broken sequence is one U+FFFD).
uint32_t nextChar(std::string_view s, size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (more == 0) {
        ++i;
        return 0xFFFD;
    }
    uint32_t c = lead & (0x3F >> more);
    size_t j = i + 1;
    for (int k = 0; k < more; ++k, ++j) {
        if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) {
            i = j;
            return 0xFFFD;
        }
        c = (c << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    }
    i = j;
    return c;
}

// What of the text can show in a texture of `maxWidth` by `maxHeight` pixels: without wrapping,
// the lines that fit, each cut where it leaves the width; with wrapping (whose line breaks SDL_ttf
// finds), the text as it is, the height cut after rendering.
std::string fitText(TTF_Font* font, std::string_view text, bool wrapped, int maxWidth, int maxHeight, float lineSkip) {
    if (wrapped) return std::string(text);
    const size_t maxLines =
        std::max<size_t>(1, static_cast<size_t>(static_cast<float>(maxHeight) / std::max(1.0f, lineSkip)));
    std::string out;
    size_t lines = 0, start = 0;
    while (start <= text.size() && lines < maxLines) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        int extent = 0, count = 0;
        if (!line.empty() && TTF_MeasureUTF8(font, line.c_str(), maxWidth, &extent, &count) == 0)
            line.resize(utf8Prefix(line, count));
        if (lines++) out += '\n';
        out += line;
        start = end + 1;
    }
    return out;
}

struct PixelSize {
    int w = 0, h = 0;
};

// The size of the surface TTF_RenderUTF8_Blended_Wrapped makes of `text`, from its line breaks
// and glyph metrics; none when it makes none. Lines break at "\n", and with a wrap width also at
// "\r" and where the next word would pass the width (inside a word alone too wide).
std::optional<PixelSize> renderedSize(TTF_Font* font, const std::string& text, int wrap, int align) {
    int width = 0, height = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &width, &height) < 0 || width == 0) return std::nullopt;
    struct Line {
        size_t begin, end;
    };
    std::vector<Line> lines;
    const size_t len = text.size();
    size_t pos = 0;
    do {
        const size_t begin = pos;
        size_t end = std::string::npos;
        int maxCount = 0, count = 0, extent = 0;
        if (wrap > 0) {
            TTF_MeasureUTF8(font, text.c_str() + pos, wrap, &extent, &maxCount);
            maxCount = std::max(maxCount, 1);
        }
        size_t lastBreak = std::string::npos;
        while (pos < len) {
            const uint32_t c = nextChar(text, pos);
            if (c == 0xFEFF || c == 0xFFFE) continue;  // byte order marks take no place
            ++count;
            const bool newLine = c == '\n' || (wrap > 0 && c == '\r');
            if (newLine || (wrap > 0 && (c == ' ' || c == '\t'))) {
                lastBreak = pos;
                if (newLine) {
                    end = pos - 1;
                    break;
                }
            }
            if (count == maxCount) break;
        }
        // A wrapped line ends after its last space; a word alone is cut where it passes the width.
        if (lastBreak != std::string::npos && pos < len) pos = lastBreak;
        lines.push_back({begin, end == std::string::npos ? pos : end});
    } while (pos < len);

    const int lineSkip = TTF_FontLineSkip(font);
    const int rowHeight = std::max(height, lineSkip);
    const auto count = static_cast<int>(lines.size());
    if (wrap == 0) {
        if (count > 1) {
            width = 0;
            for (const Line& l : lines) {
                int w = 0, h = 0;
                if (TTF_SizeUTF8(font, text.substr(l.begin, l.end - l.begin).c_str(), &w, &h) == 0)
                    width = std::max(width, w);
            }
            if (width == 0) return std::nullopt;
        }
    } else {
        width = count <= 1 && align == TTF_WRAPPED_ALIGN_LEFT ? std::min(wrap, width) : wrap;
    }
    return PixelSize{width, rowHeight + lineSkip * (count - 1)};
}

int maxWidthOf(const TextKey& k) { return Label::kMaxTextureSide - 2 * k.outline - k.shadowReachX; }
int maxHeightOf(const TextKey& k) { return Label::kMaxTextureSide - 2 * k.outline - k.shadowReachY; }

// The alpha of the top `maxHeight` rows of an SDL_ttf surface (taking ownership).
bool takeAlpha(SDL_Surface* s, int maxHeight, std::vector<uint8_t>& out, int& w, int& h) {
    if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = c;
    }
    if (!s) return false;
    w = s->w;
    h = std::min(s->h, maxHeight);
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(std::max(h, 0)));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<size_t>(y) * s->pitch);
        uint8_t* dst = out.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) dst[x] = static_cast<uint8_t>(row[x] >> 24);
    }
    SDL_FreeSurface(s);
    return true;
}

// Transparent black.
SDL_Surface* newCanvas(int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32); }

uint8_t* pixelAt(SDL_Surface* s, int x, int y) {
    return static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + static_cast<size_t>(x) * 4;
}

// Source-over with straight alpha of a pixel of colour `s` and alpha `sa` onto `d`. By hand,
// because SDL's blit darkens edges drawn onto transparent pixels.
void blendPixel(uint8_t* d, const uint8_t* s, unsigned sa) {
    if (sa == 0) return;
    const unsigned da = d[3];
    // Onto a clear pixel, or opaque: the formula below gives the source pixel exactly.
    if (da == 0 || sa == 255) {
        std::memcpy(d, s, 3);
        d[3] = static_cast<uint8_t>(sa);
        return;
    }
    const unsigned outA = sa * 255 + da * (255 - sa);  // alpha times 255
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>((s[c] * sa * 255 + d[c] * da * (255 - sa) + outA / 2) / outA);
    d[3] = static_cast<uint8_t>((outA + 127) / 255);
}

// A mask in one colour onto the canvas at (ox, oy).
void blendMask(SDL_Surface* dst, const std::vector<uint8_t>& mask, int w, int h, Color4B color, int ox, int oy) {
    const uint8_t rgb[3] = {color.r, color.g, color.b};
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = mask.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            if (row[x]) blendPixel(pixelAt(dst, x + ox, y + oy), rgb, row[x]);
    }
}

}  // namespace

bool TextKey::operator==(const TextKey& o) const {
    return font == o.font && wrap == o.wrap && align == o.align && outline == o.outline && shadow == o.shadow &&
           shadowX == o.shadowX && shadowY == o.shadowY && shadowReachX == o.shadowReachX &&
           shadowReachY == o.shadowReachY && bodyAlpha == o.bodyAlpha && rimAlpha == o.rimAlpha && text == o.text;
}

size_t TextKeyHash::operator()(const TextKey& k) const {
    size_t h = std::hash<std::string>{}(k.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<const void*>{}(k.font));
    mix(static_cast<size_t>(k.wrap));
    mix(static_cast<size_t>(k.align) | static_cast<size_t>(k.outline) << 4 | static_cast<size_t>(k.shadow) << 12);
    mix(static_cast<size_t>(static_cast<unsigned>(k.shadowX)) << 32 | static_cast<unsigned>(k.shadowY));
    mix(static_cast<size_t>(k.shadowReachX) << 16 | static_cast<size_t>(k.shadowReachY) |
        static_cast<size_t>(k.bodyAlpha) << 40 | static_cast<size_t>(k.rimAlpha) << 48);
    return h;
}

size_t TextShape::bytes() const {
    // Not the pictures: the labels that hold them pay for them.
    return sizeof(TextShape) + key.text.capacity() + fitted.capacity() + body.capacity() + rim.capacity();
}

void measureShape(TextShape& s) {
    const TextKey& k = s.key;
    s.renders = false;
    s.bodyW = s.bodyH = s.lineCount = 0;
    s.lineSkip = static_cast<float>(TTF_FontLineSkip(k.font));
    const int maxHeight = maxHeightOf(k);
    // One unwrapped line well inside the widest texture has nothing to cut: one sizing gives the
    // size renderedSize would give, without measuring where a cut would fall. Most labels are
    // amounts and names of this kind.
    if (k.wrap == 0 && !k.text.empty() && k.text.find('\n') == std::string::npos) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(k.font, k.text.c_str(), &w, &h) == 0 && w > 0 && w < maxWidthOf(k) / 2) {
            s.fitted = k.text;
            s.renders = true;
            s.bodyW = w;
            s.bodyH = std::min(std::max(h, TTF_FontLineSkip(k.font)), maxHeight);
            s.lineCount = s.lineSkip > 0
                              ? std::max(1, static_cast<int>(std::lround(static_cast<float>(s.bodyH) / s.lineSkip)))
                              : 1;
            return;
        }
    }
    s.fitted = fitText(k.font, k.text, k.wrap > 0, maxWidthOf(k), maxHeight, s.lineSkip);
    if (s.fitted.empty()) return;
    auto size = renderedSize(k.font, s.fitted, k.wrap, k.align);
    if (!size) return;
    s.renders = true;
    s.bodyW = size->w;
    s.bodyH = std::min(size->h, maxHeight);
    s.lineCount =
        s.lineSkip > 0 ? std::max(1, static_cast<int>(std::lround(static_cast<float>(s.bodyH) / s.lineSkip))) : 1;
}

bool rasteriseShape(TextShape& s) {
    if (s.rasterised) return !s.body.empty();
    s.rasterised = true;
    if (!s.renders) return false;
    const TextKey& k = s.key;
    const int maxHeight = maxHeightOf(k);
    // White masks: the colours come when a label composes its picture.
    TTF_SetFontWrappedAlign(k.font, k.align);
    if (!takeAlpha(
            TTF_RenderUTF8_Blended_Wrapped(k.font, s.fitted.c_str(), SDL_Color{255, 255, 255, k.bodyAlpha}, k.wrap),
            maxHeight, s.body, s.maskW, s.maskH)) {
        s.body.clear();
        return false;
    }
    if (k.outline > 0 && s.outlineFont) {
        // The outline glyphs are `outline` bigger on each side, so they wrap that much wider.
        TTF_SetFontWrappedAlign(s.outlineFont, k.align);
        if (!takeAlpha(
                TTF_RenderUTF8_Blended_Wrapped(s.outlineFont, s.fitted.c_str(), SDL_Color{255, 255, 255, k.rimAlpha},
                                               k.wrap > 0 ? k.wrap + 2 * k.outline : 0),
                maxHeight + 2 * k.outline, s.rim, s.rimW, s.rimH))
            s.rim.clear();
    }
    return true;
}

SDL_Surface* composeShape(const TextShape& s, const TextColors& colors, Vec2* blockOrigin) {
    *blockOrigin = Vec2();
    if (s.body.empty()) return nullptr;
    const int o = s.key.outline;
    const bool rim = !s.rim.empty();
    // The body sits `outline` in from the outline's corner.
    int bw = s.maskW + 2 * o, bh = s.maskH + 2 * o;
    if (rim) {
        bw = std::max(bw, s.rimW);
        bh = std::max(bh, s.rimH);
    }
    SDL_Surface* block = newCanvas(bw, bh);
    if (!block) return nullptr;
    if (rim) blendMask(block, s.rim, s.rimW, s.rimH, colors.outline, 0, 0);
    blendMask(block, s.body, s.maskW, s.maskH, colors.text, o, o);
    if (!s.key.shadow) return block;

    // A copy of the block in the shadow colour, the block drawn over it.
    const int sx = s.key.shadowX, sy = s.key.shadowY;
    const int bx = std::max(0, -sx), by = std::max(0, -sy);
    SDL_Surface* both = newCanvas(bw + std::abs(sx), bh + std::abs(sy));
    if (!both) return block;
    const uint8_t shadowRgb[3] = {colors.shadow.r, colors.shadow.g, colors.shadow.b};
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            blendPixel(pixelAt(both, x + bx + sx, y + by + sy), shadowRgb,
                       mulChannel(pixelAt(block, x, y)[3], colors.shadow.a));
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const uint8_t* p = pixelAt(block, x, y);
            blendPixel(pixelAt(both, x + bx, y + by), p, p[3]);
        }
    SDL_FreeSurface(block);
    *blockOrigin = Vec2(static_cast<float>(bx), static_cast<float>(by));
    return both;
}

}  // namespace eng
