// A node that shows text rendered from a TrueType font.
//
// The text is rendered on the CPU into the label's own texture whenever the text or its style
// changes, and that texture is drawn as is every frame. Because the content size depends on the
// rendering, every setter renders at once, so the content size is right straight after it.
//
// The texture has a limit either way (kMaxTextureSide): what lies beyond it is not rendered, so
// a huge text (from a server, say) costs no more to render and draw than a full texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "eng/Math.h"
#include "eng/Node.h"

namespace eng {

class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    // The most pixels the texture has across and down; lines and lines of text beyond it are cut.
    static constexpr int kMaxTextureSide = 2048;
    // The most bytes of text a label renders; the rest is cut before SDL_ttf sees it.
    static constexpr std::size_t kMaxRenderedBytes = 8 * 1024;

    // `font` is a font name (see FontRegistry) or a font file; `fontSize` is the em size in
    // design units. See setDimensions() for `dimensions`.
    static std::shared_ptr<Label> createWithTTF(const std::string& text, const std::string& font, float fontSize,
                                                Size dimensions = Size(0, 0),
                                                TextHAlignment hAlign = TextHAlignment::Left,
                                                TextVAlignment vAlign = TextVAlignment::Top);

    // UTF-8; "\n" (or "\r\n") starts a new line.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }

    void setFontName(const std::string& font);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }

    // The colour of the glyphs, baked into the texture; the node colour tints on top of it.
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return _textColor; }

    // Width 0: no wrapping, one line per "\n", as wide as the longest line. A width: lines wrap
    // at word boundaries (inside a word when it alone is too long) and the label is that wide.
    // Height 0: as tall as the text. A height: a fixed box in which the vertical alignment places
    // the text; text taller than the box spills out of it.
    void setDimensions(Size dimensions);
    Size getDimensions() const { return _dimensions; }

    // Places the lines relative to each other and the text within the label's box.
    void setHorizontalAlignment(TextHAlignment a);
    TextHAlignment getHorizontalAlignment() const { return _hAlign; }
    void setVerticalAlignment(TextVAlignment a);
    TextVAlignment getVerticalAlignment() const { return _vAlign; }

    // An outline of `size` pixels around the glyphs; it adds `size` on every side of the text.
    void enableOutline(Color4B color, int size);
    void disableOutline();
    bool isOutlineEnabled() const { return _outlineSize > 0; }
    Color4B getOutlineColor() const { return _outlineColor; }
    int getOutlineSize() const { return _outlineSize; }

    // A copy of the text (outline included) in `color`, moved by `offset` (design units, y up)
    // and drawn below it. It does not change the content size.
    void enableShadow(Color4B color, Vec2 offset);
    void disableShadow();
    bool isShadowEnabled() const { return _shadowEnabled; }
    Color4B getShadowColor() const { return _shadowColor; }
    Vec2 getShadowOffset() const { return _shadowOffset; }

    // Lines as rendered, wrapped lines included; 0 for empty text.
    int getLineCount() const { return _lineCount; }

    // The rendered text; null when there is nothing to draw.
    Texture* getTexture() const { return _texture.get(); }
    // How many times the text has been rendered; for tests of the texture's reuse.
    uint64_t getRenderCount() const { return _renderCount; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) override;

protected:
    Label();

private:
    int pixelSize() const;
    void render();

    std::string _text;
    std::string _fontName;
    float _fontSize = 12;
    Color4B _textColor{255, 255, 255, 255};
    Size _dimensions;
    TextHAlignment _hAlign = TextHAlignment::Left;
    TextVAlignment _vAlign = TextVAlignment::Top;
    Color4B _outlineColor{0, 0, 0, 255};
    int _outlineSize = 0;
    bool _shadowEnabled = false;
    Color4B _shadowColor{0, 0, 0, 255};
    Vec2 _shadowOffset;

    std::shared_ptr<Texture> _texture;
    // The text with its outline, without the shadow: its size and its top-left corner in the
    // texture, in pixels.
    Size _blockSize;
    Vec2 _blockOrigin;
    int _lineCount = 0;
    uint64_t _renderCount = 0;
};

}  // namespace eng
