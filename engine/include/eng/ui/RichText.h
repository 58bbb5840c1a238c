// Text made of runs with their own colour, opacity, font and size, pictures, and forced line
// breaks, laid out left to right and wrapped at a fixed width (or on one line as wide as the
// content).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eng/Math.h"
#include "eng/ui/Widget.h"

namespace eng::ui {

class RichElement {
public:
    enum class Type { Text, Image, NewLine };
    virtual ~RichElement() = default;
    Type getType() const { return _type; }
    int getTag() const { return _tag; }
    Color3B getColor() const { return _color; }
    uint8_t getOpacity() const { return _opacity; }

protected:
    RichElement(Type type, int tag, Color3B color, uint8_t opacity)
        : _type(type), _tag(tag), _color(color), _opacity(opacity) {}

private:
    Type _type;
    int _tag;
    Color3B _color;
    uint8_t _opacity;
};

class RichElementText : public RichElement {
public:
    static std::shared_ptr<RichElementText> create(int tag, Color3B color, uint8_t opacity, const std::string& text,
                                                   const std::string& fontName, float fontSize);
    const std::string& getText() const { return _text; }
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }

    RichElementText(int tag, Color3B color, uint8_t opacity, std::string text, std::string fontName, float fontSize);

private:
    std::string _text;
    std::string _fontName;
    float _fontSize;
};

class RichElementImage : public RichElement {
public:
    // `file` goes through the director's texture cache.
    static std::shared_ptr<RichElementImage> create(int tag, Color3B color, uint8_t opacity, const std::string& file);
    const std::string& getFilePath() const { return _file; }

    RichElementImage(int tag, Color3B color, uint8_t opacity, std::string file);

private:
    std::string _file;
};

// Ends the current line; the next element starts a new one (an empty one when nothing follows
// or another break does, as tall as the last text run's lines).
class RichElementNewLine : public RichElement {
public:
    static std::shared_ptr<RichElementNewLine> create(int tag, Color3B color, uint8_t opacity);

    RichElementNewLine(int tag, Color3B color, uint8_t opacity);
};

class RichText : public Widget {
public:
    static std::shared_ptr<RichText> create();

    void pushBackElement(std::shared_ptr<RichElement> element);
    // At `index` (clamped to the end).
    void insertElement(std::shared_ptr<RichElement> element, int index);
    // Out-of-range indices are ignored.
    void removeElement(int index);
    void removeElement(const std::shared_ptr<RichElement>& element);
    const std::vector<std::shared_ptr<RichElement>>& getElements() const { return _elements; }

    // True (the default): one line (plus forced breaks) as wide as the content. False: the width
    // set by setContentSize is fixed and lines wrap at spaces, or inside a word longer than it.
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    // The fixed width, and the least height: the box grows to fit the text, which starts at its
    // top.
    void setContentSize(Size s) override;

    // Extra space between lines.
    void setVerticalSpace(float space);
    float getVerticalSpace() const { return _verticalSpace; }

    // Lays the elements out now (otherwise done before drawing and by the queries below).
    void formatText();
    int getLineCount();
    // The laid-out size of the text.
    Size getRealSize();

    void visit(Renderer& renderer, const AffineTransform& parentTransform, const DrawInherit& inherit) override;

protected:
    RichText();
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;

private:
    void formatIfNeeded();
    void markDirty() {
        _formatDirty = true;
        Redraw::mark();
    }

    std::vector<std::shared_ptr<RichElement>> _elements;
    bool _ignoreSize = true;
    float _fixedWidth = 0;
    float _fixedHeight = 0;
    float _verticalSpace = 0;
    bool _formatDirty = true;
    int _lineCount = 0;
    Size _realSize;
};

}  // namespace eng::ui
