/*
 * Shows text as a row of sprites cut from a picture of equal cells, where the first cell belongs
 * to _startChar and the rest follow in code order. setProperty, setString and cloning store their
 * inputs and end in rebuild, which throws away the old glyphs, makes new ones and sets the
 * widget's size from them.
 */
#include "eng/ui/TextAtlas.h"

#include "eng/Director.h"
#include "eng/Sprite.h"
#include "eng/TextInput.h"
#include "eng/Texture.h"

namespace eng::ui {

std::shared_ptr<TextAtlas> TextAtlas::create() { return std::shared_ptr<TextAtlas>(new TextAtlas()); }

std::shared_ptr<TextAtlas> TextAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, const std::string& startCharMap) {
    auto t = create();
    t->setProperty(text, charMapFile, itemWidth, itemHeight, startCharMap);
    return t;
}

TextAtlas::TextAtlas() {
    setWidgetKind("LabelAtlas");
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

std::shared_ptr<Widget> TextAtlas::createCloneInstance() const { return create(); }

void TextAtlas::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const TextAtlas*>(model);
    if (!m) return;
    _text = m->_text;
    _charMapFile = m->_charMapFile;
    _itemWidth = m->_itemWidth;
    _itemHeight = m->_itemHeight;
    _startChar = m->_startChar;
    _texture = m->_texture;
    rebuild();
}

void TextAtlas::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                            const std::string& startCharMap) {
    _text = text;
    _charMapFile = charMapFile;
    // Negative sizes become 0, and rebuild makes no cells from a 0, which also spares it a
    // division by zero.
    _itemWidth = std::max(itemWidth, 0);
    _itemHeight = std::max(itemHeight, 0);
    _startChar = startCharMap.empty() ? '0' : startCharMap[0];
    _texture = charMapFile.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(charMapFile);
    rebuild();
}

void TextAtlas::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    rebuild();
}

void TextAtlas::rebuild() {
    removeAllProtectedChildren();
    _glyphCount = 0;
    int columns = 0, rows = 0;
    if (_texture && _itemWidth > 0 && _itemHeight > 0) {
        // Only whole cells count: a picture 100 wide with items of 30 has 3 columns.
        columns = _texture->getPixelsWide() / _itemWidth;
        rows = _texture->getPixelsHigh() / _itemHeight;
    }
    const int cells = columns * rows;
    // Unsigned, so a start byte of 0x80 or above stays positive and compares with code points up
    // to 0xFF.
    const auto start = static_cast<unsigned char>(_startChar);
    for (size_t pos = 0; pos < _text.size();) {
        Utf8Char c = decodeUtf8(_text, pos);
        pos += c.length;
        // Cells hold single-byte characters; anything else has no cell.
        int index = c.valid && c.codePoint < 0x100 ? static_cast<int>(c.codePoint) - start : -1;
        // With no cells this skips every character, so the % and / by columns below do not run on
        // 0. For start '0' and 4 columns, '7' is index 7: column 3, row 1.
        if (index < 0 || index >= cells) continue;
        Rect cell(static_cast<float>((index % columns) * _itemWidth),
                  static_cast<float>((index / columns) * _itemHeight), static_cast<float>(_itemWidth),
                  static_cast<float>(_itemHeight));
        auto glyph = Sprite::createWithTexture(_texture, cell);
        if (!glyph) continue;
        glyph->setAnchorPoint({0, 0});
        // Placed by the number of glyphs made so far, so a skipped character leaves no gap.
        glyph->setPosition(static_cast<float>(_glyphCount * _itemWidth), 0);
        addProtectedChild(glyph);
        ++_glyphCount;
    }
    Widget::setContentSize(Size(static_cast<float>(_glyphCount * _itemWidth), static_cast<float>(_itemHeight)));
}

}  // namespace eng::ui
