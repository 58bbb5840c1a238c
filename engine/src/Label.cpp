#include "eng/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "eng/FontRegistry.h"
#include "eng/Renderer.h"
#include "eng/Texture.h"

namespace eng {

namespace {

SDL_Color sdlColor(Color4B c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// Takes ownership; null stays null.
SDL_Surface* toRgba32(SDL_Surface* s) {
    if (!s || s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return c;
}

// Transparent black.
SDL_Surface* newCanvas(int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32); }

uint8_t* pixelAt(SDL_Surface* s, int x, int y) {
    return static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + static_cast<size_t>(x) * 4;
}

// Source-over with straight alpha, done by hand because SDL's blit darkens edges drawn onto
// transparent pixels. Both surfaces are RGBA32.
void blendOver(SDL_Surface* dst, SDL_Surface* src, int ox, int oy) {
    for (int y = 0; y < src->h; ++y) {
        int dy = y + oy;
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
            unsigned outA = sa * 255 + da * (255 - sa);  // alpha times 255
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((s[c] * sa * 255 + d[c] * da * (255 - sa) + outA / 2) / outA);
            d[3] = static_cast<uint8_t>((outA + 127) / 255);
        }
    }
}

// The same shape in another colour, for the shadow.
SDL_Surface* recolored(SDL_Surface* src, Color4B c) {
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
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i];
    }
    return out;
}

// The byte length of the first `chars` characters of UTF-8 text.
size_t utf8Prefix(std::string_view s, int chars) {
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

// The top `height` rows of a surface (taking ownership); smaller ones stay as they are.
SDL_Surface* cropHeight(SDL_Surface* s, int height) {
    if (!s || s->h <= height) return s;
    SDL_Surface* top = newCanvas(s->w, height);
    if (top) {
        for (int y = 0; y < height; ++y)
            std::memcpy(pixelAt(top, 0, y), pixelAt(s, 0, y), static_cast<size_t>(s->w) * 4);
    }
    SDL_FreeSurface(s);
    return top;
}

// Where a block of `inner` length goes in a box of `outer` length; whole units keep the
// glyphs on pixel boundaries.
float place(float outer, float inner, int where /* 0 start, 1 middle, 2 end */) {
    if (where == 0) return 0;
    return std::round(where == 1 ? (outer - inner) / 2 : outer - inner);
}

}  // namespace

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& font, float fontSize,
                                            Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto l = std::shared_ptr<Label>(new Label());
    l->_text = text;
    l->_fontName = font;
    l->_fontSize = fontSize;
    l->_dimensions = dimensions;
    l->_hAlign = hAlign;
    l->_vAlign = vAlign;
    l->render();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    Redraw::mark();
    _text = text;
    render();
}

void Label::setFontName(const std::string& font) {
    if (font == _fontName) return;
    Redraw::mark();
    _fontName = font;
    render();
}

void Label::setFontSize(float size) {
    if (size == _fontSize) return;
    Redraw::mark();
    _fontSize = size;
    render();
}

void Label::setTextColor(Color4B color) {
    if (color == _textColor) return;
    Redraw::mark();
    _textColor = color;
    render();
}

void Label::setDimensions(Size dimensions) {
    if (dimensions == _dimensions) return;
    Redraw::mark();
    _dimensions = dimensions;
    render();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    if (a == _hAlign) return;
    Redraw::mark();
    _hAlign = a;
    render();
}

void Label::setVerticalAlignment(TextVAlignment a) {
    // Only the placement in the box changes (see draw()), not the pixels.
    Redraw::mark();
    _vAlign = a;
}

void Label::enableOutline(Color4B color, int size) {
    size = std::max(size, 0);
    if (color == _outlineColor && size == _outlineSize) return;
    Redraw::mark();
    _outlineColor = color;
    _outlineSize = size;
    render();
}

void Label::disableOutline() { enableOutline(_outlineColor, 0); }

void Label::enableShadow(Color4B color, Vec2 offset) {
    if (_shadowEnabled && color == _shadowColor && offset == _shadowOffset) return;
    Redraw::mark();
    _shadowEnabled = true;
    _shadowColor = color;
    _shadowOffset = offset;
    render();
}

void Label::disableShadow() {
    if (!_shadowEnabled) return;
    Redraw::mark();
    _shadowEnabled = false;
    render();
}

int Label::pixelSize() const { return static_cast<int>(std::lround(_fontSize)); }

void Label::render() {
    _lineCount = 0;
    _blockSize = Size();
    _blockOrigin = Vec2();
    SDL_Surface* canvas = nullptr;

    FontRegistry* fonts = FontRegistry::getInstance();
    TTF_Font* font = fonts->openFont(_fontName, pixelSize(), 0);
    float lineSkip = font ? static_cast<float>(TTF_FontLineSkip(font)) : 0;
    int outline = _outlineSize;
    TTF_Font* outlineFont = outline > 0 && font ? fonts->openFont(_fontName, pixelSize(), outline) : nullptr;
    if (!outlineFont) outline = 0;
    // The text's own block, outline and shadow left out, within the texture's limit.
    const int shadowX = _shadowEnabled ? static_cast<int>(std::min(std::fabs(_shadowOffset.x), 64.0f)) : 0;
    const int shadowY = _shadowEnabled ? static_cast<int>(std::min(std::fabs(_shadowOffset.y), 64.0f)) : 0;
    const int maxWidth = kMaxTextureSide - 2 * outline - shadowX;
    const int maxHeight = kMaxTextureSide - 2 * outline - shadowY;
    std::string text = normalizeNewlines(_text);
    if (font) text = fitText(font, text, _dimensions.width > 0, maxWidth, maxHeight, lineSkip);

    if (font && !text.empty()) {
        ++_renderCount;
        // The outline adds `outline` on both sides, so the text wraps that much narrower to keep
        // the whole block within the width.
        // Clamped first: a layout's area may be wider than any int, or than the texture's limit.
        int wrap = _dimensions.width > 0
                       ? std::max(1, static_cast<int>(std::min<double>(_dimensions.width, maxWidth + 2 * outline)) -
                                         2 * outline)
                       : 0;
        TTF_SetFontWrappedAlign(font, wrappedAlign(_hAlign));
        SDL_Surface* body = cropHeight(
            toRgba32(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), sdlColor(_textColor), wrap)), maxHeight);
        if (body) {
            _lineCount =
                lineSkip > 0 ? std::max(1, static_cast<int>(std::lround(static_cast<float>(body->h) / lineSkip))) : 1;
            _blockSize = Size(static_cast<float>(body->w + 2 * outline), static_cast<float>(body->h + 2 * outline));
            SDL_Surface* rim = nullptr;
            if (outline > 0) {
                TTF_SetFontWrappedAlign(outlineFont, wrappedAlign(_hAlign));
                rim = cropHeight(
                    toRgba32(TTF_RenderUTF8_Blended_Wrapped(outlineFont, text.c_str(), sdlColor(_outlineColor),
                                                            wrap > 0 ? wrap + 2 * outline : 0)),
                    maxHeight + 2 * outline);
            }
            // The outline glyphs are `outline` bigger on each side, so the body sits `outline` in.
            int bw = body->w + 2 * outline, bh = body->h + 2 * outline;
            if (rim) {
                bw = std::max(bw, rim->w);
                bh = std::max(bh, rim->h);
            }
            SDL_Surface* block = newCanvas(bw, bh);
            if (block) {
                if (rim) blendOver(block, rim, 0, 0);
                blendOver(block, body, outline, outline);
            }
            SDL_FreeSurface(rim);
            SDL_FreeSurface(body);
            canvas = block;
        }
        if (canvas && _shadowEnabled) {
            // Pixels are y down, the offset is y up.
            int sx = static_cast<int>(std::lround(_shadowOffset.x));
            int sy = static_cast<int>(std::lround(-_shadowOffset.y));
            int bx = std::max(0, -sx), by = std::max(0, -sy);
            SDL_Surface* shadow = recolored(canvas, _shadowColor);
            SDL_Surface* both = shadow ? newCanvas(canvas->w + std::abs(sx), canvas->h + std::abs(sy)) : nullptr;
            if (both) {
                blendOver(both, shadow, bx + sx, by + sy);
                blendOver(both, canvas, bx, by);
                SDL_FreeSurface(canvas);
                canvas = both;
                _blockOrigin = Vec2(static_cast<float>(bx), static_cast<float>(by));
            }
            SDL_FreeSurface(shadow);
        }
    }

    if (canvas) {
        // Same texture object, new version: a renderer swaps its copy instead of caching another.
        if (_texture) {
            _texture->setSurface(canvas);
        } else {
            _texture = Texture::createFromSurface(canvas);
        }
    } else {
        _texture.reset();
        _lineCount = 0;
        _blockSize = Size(0, lineSkip);
    }

    Node::setContentSize(Size(_dimensions.width > 0 ? _dimensions.width : _blockSize.width,
                              _dimensions.height > 0 ? _dimensions.height : _blockSize.height));
}

void Label::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, Color3B color) {
    if (!_texture) return;
    Size box = getContentSize();
    int h = _hAlign == TextHAlignment::Left ? 0 : _hAlign == TextHAlignment::Center ? 1 : 2;
    int v = _vAlign == TextVAlignment::Bottom ? 0 : _vAlign == TextVAlignment::Center ? 1 : 2;
    // The block's bottom-left corner in node space (y up).
    float x = place(box.width, _blockSize.width, h);
    float y = place(box.height, _blockSize.height, v);
    float left = x - _blockOrigin.x;
    float top = y + _blockSize.height + _blockOrigin.y;
    float w = static_cast<float>(_texture->getPixelsWide());
    float bottom = top - static_cast<float>(_texture->getPixelsHigh());
    Vec2 corners[4] = {t.apply({left, bottom}), t.apply({left + w, bottom}), t.apply({left + w, top}),
                       t.apply({left, top})};
    renderer.drawQuad(_texture.get(), corners, Rect(0, 0, 1, 1), Color4B(color, opacity));
}

}  // namespace eng
