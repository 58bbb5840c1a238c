// A one-line edit box: shows a placeholder when empty, else its text (or password characters),
// and takes keyboard text through TextInput while it has the focus ("attached with the IME").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "eng/Math.h"
#include "eng/TextInput.h"
#include "eng/ui/Widget.h"

namespace eng {
class Label;
}

namespace eng::ui {

enum class TextFieldEventType { AttachWithIME, DetachWithIME, InsertText, DeleteBackward, Return };

class TextField : public Widget, public TextInputClient {
public:
    using EventCallback = std::function<void(TextField*, TextFieldEventType)>;

    static std::shared_ptr<TextField> create();
    static std::shared_ptr<TextField> create(const std::string& placeholder, const std::string& fontName,
                                             float fontSize);
    ~TextField() override;

    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return _placeHolder; }
    void setPlaceHolderColor(Color4B color);
    Color4B getPlaceHolderColor() const { return _placeHolderColor; }
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return _textColor; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }

    // UTF-8. Control characters are dropped; with a max length the text is cut to it.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // Length in UTF-8 characters.
    int getStringLength() const;

    // Max length in UTF-8 characters; inserted text is cut to what fits.
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    void setMaxLength(int length);
    int getMaxLength() const { return _maxLength; }

    // Shows one copy of the style text per character instead of the text.
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const { return _passwordEnabled; }
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }

    // Takes or gives up the keyboard focus.
    void attachWithIME();
    void detachWithIME();
    bool isAttachedWithIME() const;

    void addEventListener(EventCallback cb) { _eventCallback = std::move(cb); }

    // True (the default): the field is as big as what it shows. False: the size set by
    // setContentSize holds; the text sits at its left, centred vertically.
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    void setContentSize(Size s) override;

    // What is shown now: the placeholder, the text or the password characters.
    const std::string& getDisplayedString() const;
    bool isShowingPlaceHolder() const { return _text.empty(); }
    // The label that shows it; for tests and layout.
    Label* getRenderer() const { return _label.get(); }

    // TextInputClient
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void returnKey() override;
    void lostFocus() override;

protected:
    TextField();
    void init();
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;
    void releaseUpEvent() override;
    void onExit() override;

private:
    void updateDisplay();
    void fire(TextFieldEventType type);

    std::string _text;
    std::string _placeHolder;
    Color4B _placeHolderColor{127, 127, 127, 255};
    Color4B _textColor{255, 255, 255, 255};
    std::string _fontName;
    float _fontSize = 20;
    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _ignoreSize = true;
    bool _passwordEnabled = false;
    std::string _passwordStyleText = "*";
    std::string _displayed;
    std::shared_ptr<Label> _label;
    EventCallback _eventCallback;
};

}  // namespace eng::ui
