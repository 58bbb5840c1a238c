#include "eng/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "TextShape.h"
#include "eng/FontRegistry.h"
#include "eng/Redraw.h"
#include "eng/Renderer.h"
#include "eng/TextCache.h"
#include "eng/Texture.h"

namespace eng {

namespace {

int wrappedAlign(TextHAlignment a) {
    switch (a) {
    case TextHAlignment::Center: return TTF_WRAPPED_ALIGN_CENTER;
    case TextHAlignment::Right: return TTF_WRAPPED_ALIGN_RIGHT;
    case TextHAlignment::Left: break;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

// SDL_ttf's wrapping counts "\r\n" as two breaks when a wrap width is set.
std::string normalizeNewlines(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i];
    }
    return out;
}

// Text cut at a character boundary to at most `bytes` bytes.
std::string_view cutBytes(std::string_view s, size_t bytes) {
    if (s.size() <= bytes) return s;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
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
    l->relayout();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    Redraw::mark();
    _text = text;
    relayout();
}

void Label::setFontName(const std::string& font) {
    if (font == _fontName) return;
    Redraw::mark();
    _fontName = font;
    relayout();
}

void Label::setFontSize(float size) {
    if (size == _fontSize) return;
    Redraw::mark();
    _fontSize = size;
    relayout();
}

void Label::setTextColor(Color4B color) {
    if (color == _textColor) return;
    Redraw::mark();
    // The alpha is in the masks (see TextKey).
    const bool alpha = color.a != _textColor.a;
    _textColor = color;
    if (alpha) {
        relayout();
    } else {
        textChanged();
    }
}

void Label::setDimensions(Size dimensions) {
    if (dimensions == _dimensions) return;
    Redraw::mark();
    _dimensions = dimensions;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    if (a == _hAlign) return;
    Redraw::mark();
    _hAlign = a;
    relayout();
}

void Label::setVerticalAlignment(TextVAlignment a) {
    if (a == _vAlign) return;
    // Only the placement in the box changes (see draw()), not the pixels.
    Redraw::mark();
    _vAlign = a;
}

void Label::enableOutline(Color4B color, int size) {
    size = std::max(size, 0);
    if (color == _outlineColor && size == _outlineSize) return;
    Redraw::mark();
    const bool shape = size != _outlineSize || (size > 0 && color.a != _outlineColor.a);
    _outlineColor = color;
    _outlineSize = size;
    if (shape) {
        relayout();
    } else {
        textChanged();
    }
}

void Label::disableOutline() { enableOutline(_outlineColor, 0); }

void Label::enableShadow(Color4B color, Vec2 offset) {
    if (_shadowEnabled && color == _shadowColor && offset == _shadowOffset) return;
    Redraw::mark();
    const bool shape = !_shadowEnabled || offset != _shadowOffset;
    _shadowEnabled = true;
    _shadowColor = color;
    _shadowOffset = offset;
    if (shape) {
        relayout();
    } else {
        textChanged();
    }
}

void Label::disableShadow() {
    if (!_shadowEnabled) return;
    Redraw::mark();
    _shadowEnabled = false;
    relayout();
}

int Label::pixelSize() const { return static_cast<int>(std::lround(_fontSize)); }

void Label::textChanged() { _pictureStale = true; }

void Label::relayout() {
    FontRegistry* fonts = FontRegistry::getInstance();
    TTF_Font* font = fonts->openFont(_fontName, pixelSize(), 0);
    _shape.reset();
    if (font) {
        TextKey key;
        key.font = font;
        int outline = _outlineSize;
        TTF_Font* outlineFont = outline > 0 ? fonts->openFont(_fontName, pixelSize(), outline) : nullptr;
        if (!outlineFont) outline = 0;
        key.outline = outline;
        if (_shadowEnabled) {
            key.shadow = true;
            key.shadowReachX = static_cast<int>(std::min(std::fabs(_shadowOffset.x), 64.0f));
            key.shadowReachY = static_cast<int>(std::min(std::fabs(_shadowOffset.y), 64.0f));
            // Pixels are y down, the offset is y up.
            key.shadowX = static_cast<int>(std::lround(_shadowOffset.x));
            key.shadowY = static_cast<int>(std::lround(-_shadowOffset.y));
        }
        key.text = std::string(cutBytes(normalizeNewlines(_text), kMaxRenderedBytes));
        // The outline adds `outline` on both sides, so the text wraps that much narrower to keep
        // the whole block within the width.
        // Clamped first: a layout's area may be wider than any int, or than the texture's limit.
        const int maxWidth = kMaxTextureSide - 2 * outline - key.shadowReachX;
        key.wrap = _dimensions.width > 0
                       ? std::max(1, static_cast<int>(std::min<double>(_dimensions.width, maxWidth + 2 * outline)) -
                                         2 * outline)
                       : 0;
        key.align = wrappedAlign(_hAlign);
        key.bodyAlpha = _textColor.a;
        key.rimAlpha = outline > 0 ? _outlineColor.a : 255;
        _shape = TextCache::getInstance()->get(key, outlineFont);
    }

    if (_shape && _shape->renders) {
        const auto o = static_cast<float>(2 * _shape->key.outline);
        _lineCount = _shape->lineCount;
        _blockSize = Size(static_cast<float>(_shape->bodyW) + o, static_cast<float>(_shape->bodyH) + o);
    } else {
        _lineCount = 0;
        _blockSize = Size(0, _shape ? _shape->lineSkip : 0);
    }
    Node::setContentSize(Size(_dimensions.width > 0 ? _dimensions.width : _blockSize.width,
                              _dimensions.height > 0 ? _dimensions.height : _blockSize.height));
    textChanged();
}

Texture* Label::getTexture() const {
    // Making the picture does not change what the label shows.
    const_cast<Label*>(this)->updatePicture();
    return _texture.get();
}

void Label::unpublishPicture() {
    auto shape = _pictureShape.lock();
    if (!shape || !_texture) return;
    auto& pictures = shape->pictures;
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [&](const TextShape::Picture& p) {
                                      auto t = p.texture.lock();
                                      return !t || t == _texture;
                                  }),
                   pictures.end());
}

void Label::publishPicture(const TextColors& colors) {
    auto& pictures = _shape->pictures;
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [](const TextShape::Picture& p) { return p.texture.expired(); }),
                   pictures.end());
    pictures.push_back({colors, _texture, _blockOrigin});
    _pictureShape = _shape;
}

void Label::updatePicture() {
    if (!_pictureStale) return;
    // Fonts closed since the text was measured: measure it with the fonts open now.
    if (_shape && !_shape->rasterised && _shape->fontGeneration != FontRegistry::getInstance()->getGeneration())
        relayout();
    _pictureStale = false;
    if (!_shape || !_shape->renders) {
        _texture.reset();
        return;
    }
    if (!_shape->rasterised) {
        ++_renderCount;
        TextCache::getInstance()->ensureRasterised(*_shape);
    }
    TextColors colors;
    colors.text = _textColor;
    if (!_shape->rim.empty()) colors.outline = _outlineColor;
    if (_shape->key.shadow) colors.shadow = _shadowColor;
    for (const auto& p : _shape->pictures) {
        if (!(p.colors == colors)) continue;
        if (auto shared = p.texture.lock()) {
            _texture = std::move(shared);
            _blockOrigin = p.blockOrigin;
            // Listed under this string: should the texture later take another string's pixels in
            // place, this is the list it must leave, or the next label of this string shows them.
            _pictureShape = _shape;
            return;
        }
    }
    SDL_Surface* surface = composeShape(*_shape, colors, &_blockOrigin);
    if (!surface) {
        _texture.reset();
        return;
    }
    if (_texture && _texture.use_count() == 1) {
        // Nobody else shows it: the same texture gets new pixels, so a renderer replaces its copy.
        unpublishPicture();
        _texture->setSurface(surface);
    } else {
        _texture = Texture::createFromSurface(surface);
    }
    if (_texture) publishPicture(colors);
}

void Label::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, Color3B color) {
    updatePicture();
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
