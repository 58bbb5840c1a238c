/*
 * Shows one line of editable text, or its mask or placeholder, through a single label. Text from
 * setString and insertText is filtered and cut to the length limit, if one is on, before it is
 * stored; updateDisplay then brings string, colour, size and placement into line. Releasing a
 * touch on the field takes the TextInput focus, and leaving the scene gives it up. Typing and
 * focus changes fire events; setString does not.
 */
#include "eng/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "eng/Label.h"

namespace eng::ui {

namespace {

// Keeps well-formed, printable characters: control characters (C0, DEL, C1) would break a
// one-line field, and malformed bytes would break the font renderer.
std::string printable(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t pos = 0; pos < s.size();) {
        Utf8Char c = decodeUtf8(s, pos);
        // Tested on the decoded character, not on bytes: 0x80 to 0x9F also occur as continuation
        // bytes inside good characters.
        bool control = c.codePoint < 0x20 || (c.codePoint >= 0x7F && c.codePoint < 0xA0);
        if (c.valid && !control) out.append(s, pos, c.length);
        pos += c.length;
    }
    return out;
}

// The first `count` characters of well-formed text.
std::string prefixChars(const std::string& s, size_t count) {
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < s.size(); ++n) pos += decodeUtf8(s, pos).length;
    return s.substr(0, pos);
}

}  // namespace

std::shared_ptr<TextField> TextField::create() {
    auto f = std::shared_ptr<TextField>(new TextField());
    // The label is made here, after the constructor; until then _label is null, which
    // updateDisplay and setContentSize check.
    f->init();
    return f;
}

std::shared_ptr<TextField> TextField::create(const std::string& placeholder, const std::string& fontName,
                                             float fontSize) {
    auto f = create();
    f->_placeHolder = placeholder;
    f->_fontName = fontName;
    f->_fontSize = fontSize;
    f->updateDisplay();
    return f;
}

TextField::TextField() {
    setWidgetKind("TextField");
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

// TextInput refers to its focused field by pointer, so the field withdraws itself before it goes.
TextField::~TextField() { TextInput::getInstance()->releaseFocus(this); }

void TextField::init() {
    _label = Label::createWithTTF("", _fontName, _fontSize);
    _label->setAnchorPoint({0, 0});
    addProtectedChild(_label);
    setTouchEnabled(true);
    updateDisplay();
}

std::shared_ptr<Widget> TextField::createCloneInstance() const { return create(); }

void TextField::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const TextField*>(model);
    if (!m) return;
    _placeHolder = m->_placeHolder;
    _placeHolderColor = m->_placeHolderColor;
    _textColor = m->_textColor;
    _fontName = m->_fontName;
    _fontSize = m->_fontSize;
    _maxLengthEnabled = m->_maxLengthEnabled;
    _maxLength = m->_maxLength;
    _passwordEnabled = m->_passwordEnabled;
    _passwordStyleText = m->_passwordStyleText;
    _ignoreSize = m->_ignoreSize;
    // Already filtered and cut by the model, so it is copied as it is; the event callback is not
    // copied.
    _text = m->_text;
    updateDisplay();
}

// ---- properties --------------------------------------------------------------------------------

void TextField::setPlaceHolder(const std::string& text) {
    _placeHolder = text;
    updateDisplay();
}

void TextField::setPlaceHolderColor(Color4B color) {
    _placeHolderColor = color;
    updateDisplay();
}

void TextField::setTextColor(Color4B color) {
    _textColor = color;
    updateDisplay();
}

void TextField::setFontName(const std::string& name) {
    _fontName = name;
    updateDisplay();
}

void TextField::setFontSize(float size) {
    _fontSize = size;
    updateDisplay();
}

void TextField::setString(const std::string& text) {
    // Filtering comes before cutting, so dropped characters use up none of the limit: a, tab, b, c
    // with a limit of 2 gives "ab". The result is built apart from _text because the length
    // setters pass _text itself.
    std::string clean = printable(text);
    if (_maxLengthEnabled) clean = prefixChars(clean, static_cast<size_t>(_maxLength));
    _text = std::move(clean);
    updateDisplay();
}

int TextField::getStringLength() const { return static_cast<int>(utf8Length(_text)); }

void TextField::setMaxLengthEnabled(bool enabled) {
    _maxLengthEnabled = enabled;
    // Cuts text that is already too long; switching the limit off later does not bring the rest
    // back.
    if (enabled) setString(_text);
}

void TextField::setMaxLength(int length) {
    _maxLength = std::max(length, 0);
    if (_maxLengthEnabled) setString(_text);
}

void TextField::setPasswordEnabled(bool enabled) {
    _passwordEnabled = enabled;
    updateDisplay();
}

void TextField::setPasswordStyleText(const std::string& styleText) {
    if (styleText.empty()) return;
    _passwordStyleText = styleText;
    updateDisplay();
}

void TextField::ignoreContentAdaptWithSize(bool ignore) {
    _ignoreSize = ignore;
    updateDisplay();
}

void TextField::setContentSize(Size s) {
    if (_ignoreSize && _label) {
        // The shown text decides the size; a clone or a layout file asking for the same is fine.
        updateDisplay();
        return;
    }
    Widget::setContentSize(s);
    updateDisplay();
}

// ---- display -----------------------------------------------------------------------------------

const std::string& TextField::getDisplayedString() const { return _displayed; }

void TextField::updateDisplay() {
    if (_text.empty()) {
        _displayed = _placeHolder;
    } else if (_passwordEnabled) {
        _displayed.clear();
        // One mark per character, not per byte: "é1" is 3 bytes and gets 2 marks.
        for (size_t i = 0, n = utf8Length(_text); i < n; ++i) _displayed += _passwordStyleText;
    } else {
        _displayed = _text;
    }
    if (!_label) return;
    _label->setFontName(_fontName);
    _label->setFontSize(_fontSize);
    _label->setTextColor(_text.empty() ? _placeHolderColor : _textColor);
    _label->setString(_displayed);
    Size ls = _label->getContentSize();
    if (_ignoreSize) {
        // The base version is called because this class's setContentSize comes back to
        // updateDisplay, and the two would call each other without end.
        Widget::setContentSize(ls);
        _label->setPosition(0, 0);
    } else {
        // Centres the line: a field 40 high with a label of 24 puts it at 8. Rounding keeps it on
        // whole units.
        _label->setPosition(0, std::round((getContentSize().height - ls.height) / 2));
    }
}

// ---- focus and typing --------------------------------------------------------------------------

void TextField::attachWithIME() {
    if (isAttachedWithIME()) return;
    // The focus is set before the event, so the callback finds the field attached.
    TextInput::getInstance()->setFocus(this);
    fire(TextFieldEventType::AttachWithIME);
}

void TextField::detachWithIME() {
    // The test keeps this from clearing another field's focus.
    if (isAttachedWithIME()) TextInput::getInstance()->clearFocus();
}

bool TextField::isAttachedWithIME() const { return TextInput::getInstance()->getFocus() == this; }

void TextField::lostFocus() { fire(TextFieldEventType::DetachWithIME); }

void TextField::insertText(const std::string& utf8) {
    std::string add = printable(utf8);
    if (_maxLengthEnabled) {
        size_t have = utf8Length(_text);
        // Both numbers are unsigned, so a plain subtraction would wrap if the text were longer
        // than the limit. A limit of 5 with 3 present leaves room for 2.
        size_t room = have < static_cast<size_t>(_maxLength) ? static_cast<size_t>(_maxLength) - have : 0;
        add = prefixChars(add, room);
    }
    if (add.empty()) return;
    _text += add;
    updateDisplay();
    fire(TextFieldEventType::InsertText);
}

void TextField::deleteBackward() {
    if (_text.empty()) return;
    // Step back over continuation bytes to the start of the last character.
    size_t pos = _text.size() - 1;
    while (pos > 0 && (static_cast<unsigned char>(_text[pos]) & 0xC0) == 0x80) --pos;
    // For "aé" the step back goes from byte 2 to byte 1, and erasing from there leaves "a".
    _text.erase(pos);
    updateDisplay();
    fire(TextFieldEventType::DeleteBackward);
}

void TextField::returnKey() { fire(TextFieldEventType::Return); }

void TextField::releaseUpEvent() {
    // The Ended and click callbacks run before the field takes the focus.
    Widget::releaseUpEvent();
    attachWithIME();
}

void TextField::onExit() {
    // Keys must not go to a field that is no longer on screen.
    detachWithIME();
    Widget::onExit();
}

void TextField::fire(TextFieldEventType type) {
    if (!_eventCallback) return;
    auto keep = weak_from_this().lock();
    auto cb = _eventCallback;  // the callback may replace itself
    cb(this, type);
}

}  // namespace eng::ui
