// Labels measured in their setters, rasterised when drawn, coloured without rendering again, and
// drawn with the pixels of the label that rendered everything in its setters: `reference` below
// is that label's algorithm as it was, kept to compare with.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/FontRegistry.h"
#include "eng/Label.h"
#include "eng/NullRenderer.h"
#include "eng/Renderer.h"
#include "eng/SdlRenderer.h"
#include "eng/TextCache.h"
#include "eng/Texture.h"

using namespace eng;

namespace {

namespace reference {

SDL_Color sdlColor(Color4B c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// Takes ownership; null stays null.
SDL_Surface* toRgba32(SDL_Surface* s) {
    // A surface already in RGBA32 is handed back as the same pointer. Otherwise the source is
    // freed whether or not the conversion worked, so a failed conversion gives null and the caller
    // has nothing left to free.
    if (!s || s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return c;
}

// Transparent black.
SDL_Surface* newCanvas(int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32); }

// Rows are stepped by pitch, in bytes, because SDL may pad a row beyond w * 4. There is no range
// check: callers keep x and y inside the surface, which must have four bytes per pixel.
uint8_t* pixelAt(SDL_Surface* s, int x, int y) {
    return static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + static_cast<size_t>(x) * 4;
}

// Source-over with straight alpha, done by hand because SDL's blit darkens edges drawn onto
// transparent pixels. Both surfaces are RGBA32.
void blendOver(SDL_Surface* dst, SDL_Surface* src, int ox, int oy) {
    for (int y = 0; y < src->h; ++y) {
        int dy = y + oy;
        // Source pixels that land outside the destination are dropped, so an offset may be
        // negative or push the source past the far edge.
        if (dy < 0 || dy >= dst->h) continue;
        for (int x = 0; x < src->w; ++x) {
            int dx = x + ox;
            if (dx < 0 || dx >= dst->w) continue;
            const uint8_t* s = pixelAt(src, x, y);
            uint8_t* d = pixelAt(dst, dx, dy);
            unsigned sa = s[3];
            if (sa == 0) continue;
            unsigned da = d[3];
            // Onto a clear pixel, or opaque: the formula below gives the source pixel exactly.
            if (da == 0 || sa == 255) {
                std::memcpy(d, s, 4);
                continue;
            }
            // The colour sums are weighted by alpha and divided by outA again, which keeps the
            // result straight alpha. With sa = 128 and da = 128, outA is 32640 + 16256 = 48896 and
            // the stored alpha is 192; a channel of 255 over 0 becomes 170. outA can't be zero
            // here, since sa is at least 1, and the largest products stay far below the range of
            // unsigned.
            unsigned outA = sa * 255 + da * (255 - sa);  // alpha times 255
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((s[c] * sa * 255 + d[c] * da * (255 - sa) + outA / 2) / outA);
            d[3] = static_cast<uint8_t>((outA + 127) / 255);
        }
    }
}

// The same shape in another colour, for the shadow.
SDL_Surface* recolored(SDL_Surface* src, Color4B c) {
    // Only the alpha comes from the source, scaled by the new colour's own alpha, so soft glyph
    // edges stay soft. The source is left untouched and still belongs to the caller.
    SDL_Surface* out = newCanvas(src->w, src->h);
    if (!out) return nullptr;
    for (int y = 0; y < src->h; ++y) {
        for (int x = 0; x < src->w; ++x) {
            uint8_t* d = pixelAt(out, x, y);
            d[0] = c.r;
            d[1] = c.g;
            d[2] = c.b;
            d[3] = mulChannel(pixelAt(src, x, y)[3], c.a);
        }
    }
    return out;
}

// Left leaves the switch by break and shares the final return, so a value outside the enum also
// ends up left aligned.
int wrappedAlign(TextHAlignment a) {
    switch (a) {
    case TextHAlignment::Center: return TTF_WRAPPED_ALIGN_CENTER;
    case TextHAlignment::Right: return TTF_WRAPPED_ALIGN_RIGHT;
    case TextHAlignment::Left: break;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

// SDL_ttf's wrapping counts "\r\n" as two breaks when a wrap width is set.
std::string normalizeNewlines(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a '\r' directly before '\n' is dropped: "A\r\nB" becomes "A\nB", while the lone
        // '\r' in "one\rtwo" stays in the text.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i];
    }
    return out;
}

// The byte length of the first `chars` characters of UTF-8 text.
size_t utf8Prefix(std::string_view s, int chars) {
    // Continuation bytes (10xxxxxx) are passed over, so n counts the bytes that start a character.
    // The loop stops on the first byte of character number `chars`, and that index is the prefix
    // length: for "a♠b" and 2 characters it stops at byte 4. Text with fewer characters gives its
    // whole size.
    size_t i = 0;
    for (int n = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (n++ == chars) break;
    }
    return i;
}

// Text cut at a character boundary to at most `bytes` bytes.
std::string_view cutBytes(std::string_view s, size_t bytes) {
    if (s.size() <= bytes) return s;
    // s[end] is the first byte to be cut off. If it continues a character, the cut moves back to
    // where that character starts: "a♠" limited to 3 bytes steps back from 3 to 1 and leaves "a".
    // The early return above keeps s[end] within the view.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

// What of the text can show in a texture of `maxWidth` by `maxHeight` pixels: without wrapping,
// the lines that fit, each cut where it leaves the width; with wrapping (whose line breaks SDL_ttf
// finds), the text up to the byte limit, the height cut after rendering.
std::string fitText(TTF_Font* font, std::string_view text, bool wrapped, int maxWidth, int maxHeight, float lineSkip) {
    text = cutBytes(text, Label::kMaxRenderedBytes);
    if (wrapped) return std::string(text);
    // At least one line is kept however small the height, and a line skip below 1 counts as 1, so
    // a zero skip can't divide by zero. A height of 100 with a skip of 30 allows 3 lines.
    const size_t maxLines =
        std::max<size_t>(1, static_cast<size_t>(static_cast<float>(maxHeight) / std::max(1.0f, lineSkip)));
    std::string out;
    size_t lines = 0, start = 0;
    // The test is <= so that text ending in '\n' still yields its empty last line: "a\n" has size
    // 2, and the pass with start = 2 adds the empty line. Moving to end + 1 then takes start past
    // the size and ends the loop.
    while (start <= text.size() && lines < maxLines) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        int extent = 0, count = 0;
        // TTF_MeasureUTF8 reports how many characters fit, not bytes, hence the conversion through
        // utf8Prefix(). When measuring fails the line stays whole.
        if (!line.empty() && TTF_MeasureUTF8(font, line.c_str(), maxWidth, &extent, &count) == 0)
            line.resize(utf8Prefix(line, count));
        // The break goes in front of each line but the first, so the result has no break that the
        // text did not have.
        if (lines++) out += '\n';
        out += line;
        start = end + 1;
    }
    return out;
}

// The top `height` rows of a surface (taking ownership); smaller ones stay as they are.
SDL_Surface* cropHeight(SDL_Surface* s, int height) {
    // Both surfaces must be RGBA32, as rows are copied at four bytes per pixel; this is why
    // callers convert before cropping. Rows are copied one at a time because the two pitches may
    // differ.
    if (!s || s->h <= height) return s;
    SDL_Surface* top = newCanvas(s->w, height);
    if (top) {
        for (int y = 0; y < height; ++y)
            std::memcpy(pixelAt(top, 0, y), pixelAt(s, 0, y), static_cast<size_t>(s->w) * 4);
    }
    // Freed even when the new canvas could not be made; the caller then gets null and treats it as
    // a failed render.
    SDL_FreeSurface(s);
    return top;
}

// Where a block of `inner` length goes in a box of `outer` length; whole units keep the
// glyphs on pixel boundaries.
float place(float outer, float inner, int where /* 0 start, 1 middle, 2 end */) {
    // std::round takes halves away from zero: a block of 51 in the middle of 200 gives 74.5 and
    // lands at 75. A block longer than its box gets a negative position and sticks out, on both
    // sides when centred.
    if (where == 0) return 0;
    return std::round(where == 1 ? (outer - inner) / 2 : outer - inner);
}

// A copy of the label settings that decide the picture and its place. A zero width or height in
// `dimensions` means that side follows the text, and a zero width also turns wrapping off.
struct OldStyle {
    std::string text;
    std::string font;
    int pixelSize = 0;
    Size dimensions;
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
    Color4B textColor;
    Color4B outlineColor;
    int outlineSize = 0;
    bool shadow = false;
    Color4B shadowColor;
    Vec2 shadowOffset;
};

// The canvas can be bigger than the block, because a shadow widens it. blockSize is the text with
// its outline but without the shadow, and blockOrigin is the block's top left corner inside the
// canvas, in pixels with y down.
struct OldPicture {
    SDL_Surface* canvas = nullptr;  // owned by whoever takes it
    Size blockSize;
    Vec2 blockOrigin;
    int lineCount = 0;
    Size contentSize;
};

// Renders in a fixed order: cut the text to what a texture can hold, render the body, render the
// outline and lay the body over it, then put the shadow under the result. A failed font or render
// leaves the canvas null, and the size then falls back to one empty line. The caller has to free
// the canvas or pass it on.
OldPicture oldPicture(const OldStyle& st) {
    OldPicture out;
    out.lineCount = 0;
    out.blockSize = Size();
    out.blockOrigin = Vec2();
    SDL_Surface* canvas = nullptr;

    FontRegistry* fonts = FontRegistry::getInstance();
    TTF_Font* font = fonts->openFont(st.font, st.pixelSize, 0);
    float lineSkip = font ? static_cast<float>(TTF_FontLineSkip(font)) : 0;
    int outline = st.outlineSize;
    TTF_Font* outlineFont = outline > 0 && font ? fonts->openFont(st.font, st.pixelSize, outline) : nullptr;
    // Without a font for the outline the picture is made as if no outline was asked for, so the
    // limits, the wrap width and the block size below leave out its margin as well.
    if (!outlineFont) outline = 0;
    // The text's own block, outline and shadow left out, within the texture's limit.
    const int shadowX = st.shadow ? static_cast<int>(std::min(std::fabs(st.shadowOffset.x), 64.0f)) : 0;
    const int shadowY = st.shadow ? static_cast<int>(std::min(std::fabs(st.shadowOffset.y), 64.0f)) : 0;
    // The body gets what remains of the side limit after the outline on both sides and the room
    // set aside for the shadow. Adding these around it later would otherwise push the canvas over
    // the limit.
    const int maxWidth = Label::kMaxTextureSide - 2 * outline - shadowX;
    const int maxHeight = Label::kMaxTextureSide - 2 * outline - shadowY;
    std::string text = normalizeNewlines(st.text);
    if (font) text = fitText(font, text, st.dimensions.width > 0, maxWidth, maxHeight, lineSkip);

    if (font && !text.empty()) {
        // The outline adds `outline` on both sides, so the text wraps that much narrower to keep
        // the whole block within the width.
        // Clamped first: a layout's area may be wider than any int, or than the texture's limit.
        int wrap = st.dimensions.width > 0
                       ? std::max(1, static_cast<int>(std::min<double>(st.dimensions.width, maxWidth + 2 * outline)) -
                                         2 * outline)
                       : 0;
        // The alignment is kept in the TTF_Font rather than passed to the render call, so it is
        // set again just before each use, here and for the outline font.
        TTF_SetFontWrappedAlign(font, wrappedAlign(st.hAlign));
        // Ownership runs through the chain: each step frees or returns what it was given and lets
        // null through, so a failed render arrives here as a null body with nothing left over.
        SDL_Surface* body = cropHeight(
            toRgba32(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), sdlColor(st.textColor), wrap)), maxHeight);
        if (body) {
            // The count is read from the rendered height, because with wrapping the line breaks
            // are SDL_ttf's own. A body 85 high with a skip of 28 gives 3.04, so 3 lines. Since
            // the body is already cropped, only lines that can show are counted.
            out.lineCount =
                lineSkip > 0 ? std::max(1, static_cast<int>(std::lround(static_cast<float>(body->h) / lineSkip))) : 1;
            out.blockSize = Size(static_cast<float>(body->w + 2 * outline), static_cast<float>(body->h + 2 * outline));
            SDL_Surface* rim = nullptr;
            if (outline > 0) {
                TTF_SetFontWrappedAlign(outlineFont, wrappedAlign(st.hAlign));
                // The outline text gets the outline margin added back to its wrap width, so that
                // it breaks where the body does. For a width of 260 and an outline of 2, the body
                // wraps at 256 and this at 260. A wrap of 0 must stay 0, which breaks at newlines
                // only.
                rim = cropHeight(
                    toRgba32(TTF_RenderUTF8_Blended_Wrapped(outlineFont, text.c_str(), sdlColor(st.outlineColor),
                                                            wrap > 0 ? wrap + 2 * outline : 0)),
                    maxHeight + 2 * outline);
            }
            // The outline glyphs are `outline` bigger on each side, so the body sits `outline` in.
            int bw = body->w + 2 * outline, bh = body->h + 2 * outline;
            // The rendered outline need not measure exactly the body plus its margins, so the
            // canvas takes the larger of the two on each axis and nothing is clipped. blockSize
            // keeps the size computed from the body.
            if (rim) {
                bw = std::max(bw, rim->w);
                bh = std::max(bh, rim->h);
            }
            SDL_Surface* block = newCanvas(bw, bh);
            if (block) {
                // The outline goes down first and the body over it; the other way round the filled
                // outline glyphs would cover the text.
                if (rim) blendOver(block, rim, 0, 0);
                blendOver(block, body, outline, outline);
            }
            SDL_FreeSurface(rim);
            SDL_FreeSurface(body);
            canvas = block;
        }
        if (canvas && st.shadow) {
            // Pixels are y down, the offset is y up.
            int sx = static_cast<int>(std::lround(st.shadowOffset.x));
            int sy = static_cast<int>(std::lround(-st.shadowOffset.y));
            // The canvas grows by the size of the offset, and the block moves only when the shadow
            // lies to its left or above it. For an offset of (4, -5), sx is 4 and sy is 5, so the
            // block stays at (0, 0) and the shadow goes to (4, 5).
            int bx = std::max(0, -sx), by = std::max(0, -sy);
            SDL_Surface* shadow = recolored(canvas, st.shadowColor);
            SDL_Surface* both = shadow ? newCanvas(canvas->w + std::abs(sx), canvas->h + std::abs(sy)) : nullptr;
            // If either surface could not be made, the picture without its shadow is kept, with
            // its origin still at zero.
            if (both) {
                blendOver(both, shadow, bx + sx, by + sy);
                blendOver(both, canvas, bx, by);
                SDL_FreeSurface(canvas);
                canvas = both;
                out.blockOrigin = Vec2(static_cast<float>(bx), static_cast<float>(by));
            }
            SDL_FreeSurface(shadow);
        }
    }

    out.canvas = canvas;
    // A label with nothing to show has no lines and no width but keeps the height of one line. If
    // the font did not open either, lineSkip is 0 and so is the height.
    if (!canvas) {
        out.lineCount = 0;
        out.blockSize = Size(0, lineSkip);
    }
    // Each axis is decided alone: {200, 80} fixes both, while {300, 0} fixes the width and takes
    // the height from the block.
    out.contentSize = Size(st.dimensions.width > 0 ? st.dimensions.width : out.blockSize.width,
                           st.dimensions.height > 0 ? st.dimensions.height : out.blockSize.height);
    return out;
}

// Reads the label through its getters, so the reference works from the values the label reports
// after all its setters. The font size is rounded to whole pixels, as fonts are opened by an int
// size.
OldStyle styleOf(const Label& l) {
    OldStyle s;
    s.text = l.getString();
    s.font = l.getFontName();
    s.pixelSize = static_cast<int>(std::lround(l.getFontSize()));
    s.dimensions = l.getDimensions();
    s.hAlign = l.getHorizontalAlignment();
    s.vAlign = l.getVerticalAlignment();
    s.textColor = l.getTextColor();
    s.outlineColor = l.getOutlineColor();
    s.outlineSize = l.getOutlineSize();
    s.shadow = l.isShadowEnabled();
    s.shadowColor = l.getShadowColor();
    s.shadowOffset = l.getShadowOffset();
    return s;
}

// The old label's picture, drawn where and as the old label drew it.
class OldLabel : public Node {
public:
    static std::shared_ptr<OldLabel> create(const Label& like) {
        auto l = std::shared_ptr<OldLabel>(new OldLabel());
        l->_style = styleOf(like);
        OldPicture p = oldPicture(l->_style);
        if (p.canvas) l->_texture = Texture::createFromSurface(p.canvas);
        // draw() reads only the block size and origin from this copy; the pixels reach it through
        // _texture.
        l->_picture = p;
        l->setAnchorPoint(like.getAnchorPoint());
        l->setContentSize(p.contentSize);
        l->setPosition(like.getPosition());
        l->setColor(like.getColor());
        l->setOpacity(like.getOpacity());
        return l;
    }

    void draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, Color3B color) override {
        if (!_texture) return;
        Size box = getContentSize();
        const TextHAlignment ha = _style.hAlign;
        const TextVAlignment va = _style.vAlign;
        // Both indices follow place(): 0 is the start of the axis. Nodes have y up, so vertically
        // the start is the bottom, and Top is the far end.
        int h = ha == TextHAlignment::Left ? 0 : ha == TextHAlignment::Center ? 1 : 2;
        int v = va == TextVAlignment::Bottom ? 0 : va == TextVAlignment::Center ? 1 : 2;
        float x = place(box.width, _picture.blockSize.width, h);
        float y = place(box.height, _picture.blockSize.height, v);
        float left = x - _picture.blockOrigin.x;
        // blockOrigin.y counts down from the canvas top while the node's y goes up, so the canvas
        // top lies that much above the block's top. For a block 30 high at y = 0 with origin (3,
        // 3), the canvas starts at left = -3 and top = 33.
        float top = y + _picture.blockSize.height + _picture.blockOrigin.y;
        float w = static_cast<float>(_texture->getPixelsWide());
        float bottom = top - static_cast<float>(_texture->getPixelsHigh());
        Vec2 corners[4] = {t.apply({left, bottom}), t.apply({left + w, bottom}), t.apply({left + w, top}),
                           t.apply({left, top})};
        // The text, outline and shadow colours are already in the pixels; the node's colour and
        // opacity come in only here, as the tint of the quad.
        renderer.drawQuad(_texture.get(), corners, Rect(0, 0, 1, 1), Color4B(color, opacity));
    }

private:
    OldStyle _style;
    OldPicture _picture;
    std::shared_ptr<Texture> _texture;
};

}  // namespace reference

const char* kDejaVu = "fonts/DejaVuSans.ttf";

// Compares RGBA32 surfaces exactly. `differing` counts pixels, not channels, and `worst` is the
// largest gap in one channel: (10, 20, 30, 255) against (12, 20, 27, 255) counts once, with a gap
// of 3. Surfaces of different size return false with both numbers at 0, so a failure that reports
// 0 pixels means the sizes differ. Two nulls are equal.
bool samePixels(SDL_Surface* a, SDL_Surface* b, int* differing = nullptr, int* worst = nullptr) {
    if (differing) *differing = 0;
    if (worst) *worst = 0;
    if (!a || !b) return a == b;
    if (a->w != b->w || a->h != b->h) return false;
    int n = 0, most = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* pa = static_cast<const uint8_t*>(a->pixels) + static_cast<size_t>(y) * a->pitch;
        const auto* pb = static_cast<const uint8_t*>(b->pixels) + static_cast<size_t>(y) * b->pitch;
        for (int x = 0; x < a->w * 4; x += 4) {
            int d = 0;
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(pa[x + c] - pb[x + c]));
            n += d > 0;
            most = std::max(most, d);
        }
    }
    if (differing) *differing = n;
    if (worst) *worst = most;
    return n == 0;
}

class LabelPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Director::getInstance()->getFileUtils()->setDefaultResourceRoot(ENG_TEST_RES_DIR);
        FontRegistry::getInstance()->reset();
        // The cache is shared by the whole process. Strings left from an earlier test would be
        // served without rasterising and upset the counts the tests compare.
        TextCache::getInstance()->clear();
    }
    void TearDown() override {
        // The software renderer is a local of its test and is gone by the time this runs, so the
        // director's pointer to it is dropped first.
        Director::getInstance()->setRenderer(nullptr);
        Director::getInstance()->reset();
        FontRegistry::getInstance()->reset();
    }
    // Tests take this number as a baseline and compare later values with it, so they don't rely on
    // it starting at zero.
    static uint64_t rasterCount() { return TextCache::getInstance()->getRasterCount(); }
    static void drawOnce(Label& l) {
        // Calling draw() directly needs no scene or window. It is enough to make the label build
        // its picture, which is what the counting tests need.
        NullRenderer r;
        l.draw(r, AffineTransform::identity(), 255, Color3B::WHITE);
    }
};

// One label setup. `style` may be null; otherwise makeStyled() runs it on the finished label, so
// its changes go through the same setters as in normal use.
struct Styled {
    const char* what;
    std::string text;
    std::string font;
    float size;
    Size dimensions;
    TextHAlignment hAlign;
    std::function<void(Label&)> style;
};

// Adds whole copies until the size is reached, so the result can run over by part of a copy. `s`
// must not be empty, or the loop would not end.
std::string repeated(const std::string& s, size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += s;
    return out;
}

// Each line ends in a break, the last one too, so the text also has an empty line at its end.
std::string numberedLines(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "line " + std::to_string(i) + "\n";
    return out;
}

// Built once and shared by the measuring test and the frame test. A new case of up to 1000 bytes
// joins both; a longer one is measured and compared alone but left out of the frame.
const std::vector<Styled>& styledCases() {
    static const std::vector<Styled> cases = {
        {"plain", "Player 7  12.5K", "Arial", 22, {}, TextHAlignment::Left, nullptr},
        {"empty", "", "Arial", 22, {}, TextHAlignment::Left, nullptr},
        {"only line breaks", "\n\n", "Arial", 22, {}, TextHAlignment::Left, nullptr},
        {"multi-line, centred", "Pot\n1.250.000\nside pot 3", "Arial", 24, {}, TextHAlignment::Center, nullptr},
        {"Windows line ends, wrapped", "A\r\nB\r\nC", "Arial", 24, {300, 0}, TextHAlignment::Left, nullptr},
        {"carriage return, wrapped", "one\rtwo three", kDejaVu, 20, {300, 0}, TextHAlignment::Left, nullptr},
        {"wrapped",
         "The quick brown fox jumps over the lazy dog at the poker table",
         kDejaVu,
         24,
         {150, 0},
         TextHAlignment::Left,
         nullptr},
        {"one wrapped line, right", "All in", "Arial", 26, {400, 0}, TextHAlignment::Right, nullptr},
        {"word longer than the width",
         "Supercalifragilisticexpialidocious",
         kDejaVu,
         24,
         {100, 0},
         TextHAlignment::Center,
         nullptr},
        {"fixed box", "Hi", "Arial", 24, {200, 80}, TextHAlignment::Right, nullptr},
        {"outline",
         "Wavy AVATAR 12,345",
         "Arial",
         28,
         {},
         TextHAlignment::Left,
         [](Label& l) { l.enableOutline(Color4B(0, 0, 0, 255), 3); }},
        // A translucent colour: SDL_ttf merges the overlapping outline glyphs its own way.
        {"translucent outline, wrapped",
         "Waiting for the big blind",
         "Arial",
         30,
         {260, 0},
         TextHAlignment::Center,
         [](Label& l) {
             l.setTextColor(Color4B(0xF5, 0xDE, 0x96, 255));
             l.enableOutline(Color4B(0, 0, 0, 160), 2);
         }},
        {"shadow",
         "Hi there",
         kDejaVu,
         30,
         {},
         TextHAlignment::Left,
         [](Label& l) { l.enableShadow(Color4B(0, 0, 255, 255), Vec2(4, -5)); }},
        {"shadow up left, outline, translucent text",
         "Menang ♠ Rp 10.000",
         kDejaVu,
         24,
         {},
         TextHAlignment::Left,
         [](Label& l) {
             l.setTextColor(Color4B(255, 255, 255, 200));
             l.enableOutline(Color4B(90, 0, 0, 180), 2);
             // The vertical offset is fractional on purpose for rounding: -2.6 rounds to -3, so
             // the block sits at (3, 3) in its canvas and the shadow at (0, 0).
             l.enableShadow(Color4B(0, 0, 0, 128), Vec2(-3, 2.6f));
         }},
        {"text alpha 0",
         "Fold",
         "Arial",
         22,
         {},
         TextHAlignment::Left,
         [](Label& l) { l.setTextColor(Color4B(200, 10, 10, 0)); }},
        {"one huge line", repeated("broadcast ", 100 * 1024), kDejaVu, 35, {}, TextHAlignment::Left, nullptr},
        {"one huge line, outlined",
         repeated("broadcast ", 100 * 1024),
         kDejaVu,
         35,
         {},
         TextHAlignment::Left,
         [](Label& l) { l.enableOutline(Color4B(0, 0, 0, 255), 3); }},
        {"many lines, shadow",
         numberedLines(2000),
         kDejaVu,
         35,
         {},
         TextHAlignment::Left,
         [](Label& l) { l.enableShadow(Color4B(0, 0, 0, 255), Vec2(100, -100)); }},
        {"huge, wrapped", repeated("broadcast ", 100 * 1024), kDejaVu, 35, {675, 0}, TextHAlignment::Left, nullptr},
        {"huge, wrapped wider than the limit",
         repeated("broadcast ", 100 * 1024),
         kDejaVu,
         35,
         {100000, 0},
         TextHAlignment::Left,
         [](Label& l) { l.enableOutline(Color4B(0, 0, 0, 255), 2); }},
    };
    return cases;
}

std::shared_ptr<Label> makeStyled(const Styled& c) {
    auto label = Label::createWithTTF(c.text, c.font, c.size, c.dimensions, c.hAlign);
    if (c.style) c.style(*label);
    return label;
}

}  // namespace

// The size a setter gives is the size of what is rasterised later, and the pixels are those the
// old label rendered in its setters.
TEST_F(LabelPictureTest, SettersMeasureWhatIsRasterisedLater) {
    for (const Styled& c : styledCases()) {
        SCOPED_TRACE(c.what);
        // Several cases share text, font and size settings, so each starts from an empty cache and
        // has to do its own measuring and rasterising.
        TextCache::getInstance()->clear();
        const uint64_t rasterised = rasterCount();
        auto label = makeStyled(c);
        const Size measured = label->getContentSize();
        const int lines = label->getLineCount();
        EXPECT_EQ(rasterCount(), rasterised) << "measured without rasterising";
        EXPECT_EQ(label->getRenderCount(), 0u);

        reference::OldPicture old = reference::oldPicture(reference::styleOf(*label));
        EXPECT_EQ(measured, old.contentSize);
        EXPECT_EQ(lines, old.lineCount);
        // Asking for the texture is what makes the picture: the render count was 0 just above and
        // must be 1 after this call. The size and line count therefore have to be read before it.
        Texture* texture = label->getTexture();
        ASSERT_EQ(texture != nullptr, old.canvas != nullptr);
        if (texture) {
            EXPECT_EQ(label->getRenderCount(), 1u);
            EXPECT_EQ(texture->getPixelsWide(), old.canvas->w);
            EXPECT_EQ(texture->getPixelsHigh(), old.canvas->h);
            int differing = 0;
            EXPECT_TRUE(samePixels(texture->getSurface(), old.canvas, &differing)) << differing << " pixels differ";
        }
        // Read a second time because rasterising must not correct the size. A layout that used the
        // measured size would otherwise shift on the first draw.
        EXPECT_EQ(label->getContentSize(), measured);
        SDL_FreeSurface(old.canvas);
    }
}

// A still picture of labels of all kinds, the node's colour and opacity on top, drawn by the
// software renderer: the same pixels as the old label's.
TEST_F(LabelPictureTest, SoftwareFrameHasTheOldPixels) {
    const int w = 750, h = 900;
    auto renderer = SdlRenderer::createOffscreen(w, h);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    auto* director = Director::getInstance();
    // The frame and the design resolution are equal, so one unit is one pixel and no scaling blurs
    // the comparison.
    director->setFrameSize(Size(w, h));
    director->setDesignResolutionSize(Size(w, h), ResolutionPolicy::FixedWidth);
    director->setRenderer(renderer.get());
    auto scene = Scene::create();
    director->runWithScene(scene);
    // An opaque ground behind the labels, so translucent text, outlines and shadows blend with a
    // known colour and errors in their alpha show up in the capture.
    scene->addChild(LayerColor::create(Color4B(20, 80, 50, 255)), -1);

    struct Tint {
        Color3B color;
        uint8_t opacity;
    };
    const Tint tints[] = {
        {Color3B::WHITE, 255}, {Color3B(200, 100, 50), 255}, {Color3B::WHITE, 128}, {Color3B(120, 220, 255), 77}};
    std::vector<std::shared_ptr<Label>> labels;
    int i = 0;
    for (const Styled& c : styledCases()) {
        if (c.text.size() > 1000) continue;  // the huge ones would cover everything
        for (const Tint& t : tints) {
            auto label = makeStyled(c);
            label->setColor(t.color);
            label->setOpacity(t.opacity);
            // Three columns 250 apart and rows 18 apart: i = 7 falls in column 1, row 2, at (350,
            // 76). Rows this close let neighbours overlap, so the drawing order matters too, and
            // both frames add the labels in the same order.
            label->setPosition(static_cast<float>(100 + (i % 3) * 250), static_cast<float>(40 + (i / 3) * 18));
            labels.push_back(label);
            ++i;
        }
    }
    // Draws one frame of the same labels, either as they are or as OldLabel copies that take over
    // their position, anchor, colour and opacity. The caller frees the returned surface.
    auto frame = [&](bool old) {
        scene->removeChildByTag(7);
        auto layer = Node::create();
        layer->setTag(7);
        for (const auto& l : labels) {
            if (old) {
                layer->addChild(reference::OldLabel::create(*l));
            } else {
                layer->addChild(l);
            }
        }
        scene->addChild(layer);
        director->drawScene();
        SDL_Surface* shot = renderer->captureSurface();
        // Takes the labels out of the layer once the shot is made. `labels` still holds them, and
        // the second frame reads their settings to build the copies.
        layer->removeAllChildren();
        return shot;
    };
    SDL_Surface* now = frame(false);
    SDL_Surface* before = frame(true);
    // Needed before comparing, since samePixels() calls two failed captures equal.
    ASSERT_NE(now, nullptr);
    int differing = 0, worst = 0;
    EXPECT_TRUE(samePixels(now, before, &differing, &worst))
        << differing << " pixels differ, by up to " << worst << " in a channel";
    SDL_FreeSurface(now);
    SDL_FreeSurface(before);
}

TEST_F(LabelPictureTest, ColourChangesRasteriseNothing) {
    auto label = Label::createWithTTF("Pot: 1.000", "Arial", 28);
    label->enableOutline(Color4B(0, 0, 0, 160), 2);
    label->enableShadow(Color4B(0, 0, 0, 128), Vec2(2, -2));
    drawOnce(*label);
    ASSERT_NE(label->getTexture(), nullptr);
    // The baselines come after the first draw, which had to rasterise. From here on only colours
    // change; the outline size and shadow offset in the changes below repeat the values set above.
    const uint64_t rasterised = rasterCount();
    const uint64_t renders = label->getRenderCount();

    struct Change {
        const char* what;
        std::function<void(Label&)> apply;
    };
    const Change changes[] = {
        {"text colour", [](Label& l) { l.setTextColor(Color4B(218, 224, 223, 255)); }},
        {"outline colour", [](Label& l) { l.enableOutline(Color4B(120, 0, 0, 160), 2); }},
        {"shadow colour", [](Label& l) { l.enableShadow(Color4B(0, 0, 90, 200), Vec2(2, -2)); }},
        {"back to white", [](Label& l) { l.setTextColor(Color4B(255, 255, 255, 255)); }},
    };
    // The changes add up on one label, so the reference is made anew from the label's current
    // settings in each round.
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const uint64_t version = label->getTexture()->getVersion();
        c.apply(*label);
        drawOnce(*label);
        EXPECT_EQ(rasterCount(), rasterised);
        EXPECT_EQ(label->getRenderCount(), renders);
        // New pixels, in the new colours.
        EXPECT_GT(label->getTexture()->getVersion(), version);
        reference::OldPicture old = reference::oldPicture(reference::styleOf(*label));
        EXPECT_TRUE(samePixels(label->getTexture()->getSurface(), old.canvas));
        SDL_FreeSurface(old.canvas);
    }
}

TEST_F(LabelPictureTest, RasterisedOnlyWhenDrawnAndOnceAFrame) {
    const uint64_t rasterised = rasterCount();
    auto hidden = Label::createWithTTF("never drawn", "Arial", 22);
    hidden->setString("still never drawn");
    hidden->enableOutline(Color4B(0, 0, 0, 255), 2);
    hidden->setDimensions(Size(80, 0));
    // More than one line shows that the new width was taken into account, although this label is
    // not drawn at any point.
    EXPECT_GT(hidden->getLineCount(), 1);

    auto shown = Label::createWithTTF("", "Arial", 22);
    // Four strings are set before the first draw, and only the last may be rasterised: the count
    // goes up by 1 for the two draws below, not by 4 or 2.
    for (int amount : {100, 200, 300, 400}) shown->setString(std::to_string(amount));
    EXPECT_EQ(rasterCount(), rasterised);
    drawOnce(*shown);
    drawOnce(*shown);
    EXPECT_EQ(rasterCount(), rasterised + 1);
    EXPECT_EQ(shown->getRenderCount(), 1u);
    EXPECT_EQ(hidden->getRenderCount(), 0u);

    // Something that is not in the picture does not make it again.
    const uint64_t version = shown->getTexture()->getVersion();
    // Vertical alignment only moves the block in its box, the string is the one already shown, and
    // the node's colour is applied when drawing. The texture's version must therefore stay as it
    // is.
    shown->setVerticalAlignment(TextVAlignment::Bottom);
    shown->setString("400");
    shown->setColor(Color3B::RED);
    drawOnce(*shown);
    EXPECT_EQ(shown->getTexture()->getVersion(), version);
}

TEST_F(LabelPictureTest, StringsThatComeBackAreServedFromTheCache) {
    auto* cache = TextCache::getInstance();
    auto first = Label::createWithTTF("Alice", "Arial", 24);
    drawOnce(*first);
    auto second = Label::createWithTTF("Bob", "Arial", 24);
    // Each of these 500 strings is new and drawn once, which accounts for the 500 renders expected
    // of this label below. Plain "Bob" is replaced before it is drawn and does not count.
    for (int i = 0; i < 500; ++i) {
        second->setString("Bob " + std::to_string(i));
        drawOnce(*second);
    }
    const uint64_t rasterised = rasterCount();

    // The same string alike on another label: the same texture.
    second->setString("Alice");
    drawOnce(*second);
    EXPECT_EQ(second->getTexture(), first->getTexture());
    // In another colour: its own picture, made from the same masks.
    auto third = Label::createWithTTF("Alice", "Arial", 24);
    third->setTextColor(Color4B(255, 211, 107, 255));
    drawOnce(*third);
    EXPECT_NE(third->getTexture(), first->getTexture());
    // An amount that went and came back.
    second->setString("Bob 17");
    // This was drawn in round 17, with 482 other strings after it, so the check also needs cache
    // bounds wide enough to still hold it.
    drawOnce(*second);
    EXPECT_EQ(rasterCount(), rasterised);
    EXPECT_EQ(second->getRenderCount(), 500u);

    // A string seen in another size is another string.
    third->setFontSize(30);
    drawOnce(*third);
    EXPECT_EQ(rasterCount(), rasterised + 1);
    EXPECT_LE(cache->getEntryCount(), TextCache::kMaxEntries);
}

TEST_F(LabelPictureTest, ASharedPictureRepaintedForAnotherStringLeavesItsOldString) {
    // Two rows show one name, then both show others: the second row's texture, left to it alone,
    // takes the new pixels in place. A third label of the first name must not get those.
    auto first = Label::createWithTTF("Bima", "Arial", 24);
    drawOnce(*first);
    auto second = Label::createWithTTF("Bima", "Arial", 24);
    drawOnce(*second);
    // The rest of the test only means something if both labels share one texture at this point, so
    // it stops here if they don't.
    ASSERT_EQ(second->getTexture(), first->getTexture());
    first->setString("Sari");
    drawOnce(*first);
    second->setString("Dewi 1");
    drawOnce(*second);
    auto third = Label::createWithTTF("Bima", "Arial", 24);
    drawOnce(*third);
    ASSERT_NE(third->getTexture(), nullptr);
    EXPECT_NE(third->getTexture(), second->getTexture());
    // A different pointer alone does not show whose pixels the third label has, so they are
    // compared with a fresh rendering of its string.
    reference::OldPicture old = reference::oldPicture(reference::styleOf(*third));
    EXPECT_TRUE(samePixels(third->getTexture()->getSurface(), old.canvas));
    SDL_FreeSurface(old.canvas);
}

TEST_F(LabelPictureTest, CacheStaysWithinItsBoundsUnderAStreamOfDistinctTexts) {
    auto* cache = TextCache::getInstance();
    auto label = Label::createWithTTF("", "Arial", 24);
    size_t mostEntries = 0, mostBytes = 0;
    const uint64_t rasterised = rasterCount();
    for (int i = 0; i < 100000; ++i) {
        // Every tenth drawn, and big, so the byte bound is the one that holds some of the time.
        const bool drawn = i % 10 == 0;
        label->setFontSize(drawn ? 90 : 24);
        label->setString("seat " + std::to_string(i) + " won " + std::to_string(i * 37));
        if (drawn) drawOnce(*label);
        // The peaks are taken after each step, because a cache that overran its bounds and shrank
        // again later would look fine at the end.
        mostEntries = std::max(mostEntries, cache->getEntryCount());
        mostBytes = std::max(mostBytes, cache->getByteCount());
    }
    // One string in ten is drawn and all strings differ, so 100000 rounds make exactly 10000
    // rasterisations.
    EXPECT_EQ(rasterCount(), rasterised + 10000);
    EXPECT_LE(mostEntries, TextCache::kMaxEntries);
    EXPECT_LE(mostBytes, TextCache::kMaxBytes);
    // Shows that the stream really filled the cache; with little in it, the upper bound above
    // would hold without anything being evicted.
    EXPECT_GT(mostBytes, TextCache::kMaxBytes / 2);
    // What the label shows is still there, whatever was evicted.
    EXPECT_EQ(label->getString(), "seat 99999 won 3699963");
    // The last string has i = 99999, which is not a drawn round, so this call still has to produce
    // its picture.
    ASSERT_NE(label->getTexture(), nullptr);
}

// Closing the fonts (a resource purge) forgets the measured strings; labels measure again with
// the fonts open now.
TEST_F(LabelPictureTest, PurgedFontsAreOpenedAgain) {
    auto* fonts = FontRegistry::getInstance();
    auto drawn = Label::createWithTTF("drawn before", "Arial", 24);
    drawOnce(*drawn);
    // Measured but not drawn, so after the purge it has a size from a font that is closed by then
    // and no picture yet.
    auto pending = Label::createWithTTF("measured before", "Arial", 24);
    const Size pendingSize = pending->getContentSize();
    ASSERT_GT(fonts->getOpenFontCount(), 0u);

    Director::getInstance()->purgeResourceCaches();
    EXPECT_EQ(fonts->getOpenFontCount(), 0u);
    EXPECT_EQ(TextCache::getInstance()->getEntryCount(), 0u);

    ASSERT_NE(drawn->getTexture(), nullptr);  // its picture stands
    drawOnce(*pending);
    ASSERT_NE(pending->getTexture(), nullptr);
    EXPECT_EQ(pending->getContentSize(), pendingSize);
    // Only the pending label needed a font again. Both labels use the same font and size without
    // an outline, so one open font is enough.
    EXPECT_EQ(fonts->getOpenFontCount(), 1u);
    reference::OldPicture old = reference::oldPicture(reference::styleOf(*pending));
    EXPECT_TRUE(samePixels(pending->getTexture()->getSurface(), old.canvas));
    SDL_FreeSurface(old.canvas);
}
