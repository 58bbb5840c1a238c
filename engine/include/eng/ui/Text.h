// A text widget over a TrueType Label (a protected child). By default the widget is as large as
// its text; with a text area (or a content size while not adapting) the text wraps within it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "eng/Label.h"
#include "eng/Math.h"
#include "eng/ui/Widget.h"

namespace eng::ui {

class Text : public Widget {
public:
    static std::shared_ptr<Text> create();
    static std::shared_ptr<Text> create(const std::string& text, const std::string& fontName, float fontSize);

    // UTF-8.
    void setString(const std::string& text);
    const std::string& getString() const;
    // In UTF-8 characters, not bytes.
    int getStringLength() const;

    // A font name (see FontRegistry) or a font file.
    void setFontName(const std::string& font);
    const std::string& getFontName() const;
    void setFontSize(float size);
    float getFontSize() const;
    void setTextColor(Color4B color);
    Color4B getTextColor() const;

    // A fixed area: the text wraps at its width, and a height makes a box the vertical alignment
    // places the text in. A non-zero area stops the size adapting to the text. Zero: one line
    // per "\n".
    void setTextAreaSize(Size size);
    Size getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment a);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment a);
    TextVAlignment getTextVerticalAlignment() const;

    void enableOutline(Color4B color, int size = 1);
    void enableShadow(Color4B color = Color4B(0, 0, 0, 255), Vec2 offset = Vec2(2, -2));
    // Removes outline and shadow.
    void disableEffect();

    // True (the default): the content size is the text's. False: the content size set is the
    // text's area (wrapping at its width).
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    void setContentSize(Size size) override;

    // The size of the rendered text.
    Size getVirtualRendererSize() const;
    Label* getVirtualRenderer() const { return _label.get(); }

    static constexpr float kDefaultFontSize = 20;

protected:
    Text();
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;

private:
    void updateSize();

    std::shared_ptr<Label> _label;
    bool _ignoreSize = true;
};

}  // namespace eng::ui
