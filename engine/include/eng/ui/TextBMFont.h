// Text drawn from a bitmap font: a picture of glyphs described by a JSON file of our own:
//
//   {"image": "font.png", "lineHeight": 40, "base": 32,
//    "glyphs": {"0": {"x": 0, "y": 0, "w": 20, "h": 30, "xoffset": 0, "yoffset": 2, "advance": 22},
//               ...}}
//
// "image" is relative to the JSON file. Glyph keys are single UTF-8 characters; x, y, w, h are the
// glyph's rectangle in the picture (pixels from the top left); xoffset and yoffset move it from the
// pen position (right, and down from the line's top); advance moves the pen. "base" is the
// baseline's distance from the line's top.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "eng/ErrorOr.h"
#include "eng/Math.h"
#include "eng/ui/Widget.h"

namespace eng {
class Texture;
}

namespace eng::ui {

struct BMFontGlyph {
    Rect rect;
    float xoffset = 0, yoffset = 0, advance = 0;
};

// A parsed font, shared by every text that uses the file.
struct BMFont {
    std::shared_ptr<Texture> texture;
    float lineHeight = 0;
    float base = 0;
    std::map<uint32_t, BMFontGlyph> glyphs;  // by code point

    // Fails when the file is missing or malformed, or its picture cannot be loaded; the reason
    // names the file.
    static ErrorOr<std::shared_ptr<BMFont>> load(const std::string& file);
    // The same for a font file's text, read as if it were the file at `fullPath` (its folder
    // holds the picture); not cached.
    static ErrorOr<std::shared_ptr<BMFont>> parse(std::string_view text, const std::string& fullPath);
};

class TextBMFont : public Widget {
public:
    static std::shared_ptr<TextBMFont> create();
    static std::shared_ptr<TextBMFont> create(const std::string& text, const std::string& fntFile);

    // False (the text keeps its old font) when the file cannot be used.
    bool setFntFile(const std::string& file);
    const std::string& getFntFile() const { return _fntFile; }
    // UTF-8; characters the font lacks are skipped; "\n" starts a new line. The content size is
    // the widest line's sum of advances by the number of lines times lineHeight.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }

    int getGlyphCount() const { return _glyphCount; }

protected:
    TextBMFont();
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;

private:
    void rebuild();

    std::string _text;
    std::string _fntFile;
    std::shared_ptr<BMFont> _font;
    int _glyphCount = 0;
};

}  // namespace eng::ui
