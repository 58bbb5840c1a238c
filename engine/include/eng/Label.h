// A node that shows text rendered from a TrueType font.
//
// A setter measures the text from glyph metrics, so the content size (and the line count) is
// right straight after it, and marks the picture stale. The glyphs are rasterised when the label
// is first drawn, at most once a frame, into white masks shared through the TextCache by every
// label that shows the same string; the label then colours them into its picture. A change of
// colour only colours again, and a string that comes back is not rasterised again.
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
struct TextColors;
struct TextShape;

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

    // The colour of the glyphs in the label's picture; the node colour tints on top of it.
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

    // The label's picture, made now when it is stale; null when there is nothing to draw.
    Texture* getTexture() const;
    // How many times this label has rasterised its text (strings served by the cache are not
    // counted); for tests of the reuse.
    uint64_t getRenderCount() const { return _renderCount; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) override;

protected:
    Label();

private:
    int pixelSize() const;
    // Measures the text as it now is.
    void relayout();
    // Every change of the picture comes through here.
    void textChanged();
    void updatePicture();
    void publishPicture(const TextColors& colors);
    void unpublishPicture();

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

    // The measured string; null without a font.
    std::shared_ptr<TextShape> _shape;
    std::shared_ptr<Texture> _texture;
    // The string the picture was made of and is offered to other labels in.
    std::weak_ptr<TextShape> _pictureShape;
    bool _pictureStale = true;
    // The text with its outline, without the shadow: its size and its top-left corner in the
    // texture, in pixels.
    Size _blockSize;
    Vec2 _blockOrigin;
    int _lineCount = 0;
    uint64_t _renderCount = 0;
};

}  // namespace eng
