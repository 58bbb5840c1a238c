// Text drawn from a picture of glyph cells ("digit pictures"): cells of itemWidth x itemHeight
// in rows, left to right then top to bottom, holding consecutive characters from startCharMap.
#pragma once

#include <memory>
#include <string>

#include "eng/ui/Widget.h"

namespace eng {
class Texture;
}

namespace eng::ui {

class TextAtlas : public Widget {
public:
    static std::shared_ptr<TextAtlas> create();
    static std::shared_ptr<TextAtlas> create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, const std::string& startCharMap);

    // `startCharMap` is the character of the first cell (its first byte, e.g. "0"). The picture
    // goes through the director's texture cache.
    void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);
    // Characters without a cell are skipped. The content size is glyphs x itemWidth by
    // itemHeight; without the picture nothing is shown and the width is 0.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }

    const std::string& getCharMapFile() const { return _charMapFile; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    char getStartChar() const { return _startChar; }
    // The characters that were given a glyph.
    int getGlyphCount() const { return _glyphCount; }

protected:
    TextAtlas();
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;

private:
    void rebuild();

    std::string _text;
    std::string _charMapFile;
    int _itemWidth = 0;
    int _itemHeight = 0;
    char _startChar = '0';
    int _glyphCount = 0;
    std::shared_ptr<Texture> _texture;
};

}  // namespace eng::ui
