/*
 * Shows text through one Label and keeps the widget's size equal to the label's. Setters that can
 * change the measured size pass their value to the label and then call updateSize, which copies
 * the size up and centres the label. _ignoreSize chooses who decides: while it is set, the text
 * does and a size given to setContentSize is dropped; otherwise that size becomes the label's
 * area.
 */
#include "eng/ui/Text.h"

namespace eng::ui {

Text::Text() {
    setWidgetKind("Label");
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    _label = Label::createWithTTF("", "", kDefaultFontSize);
    addProtectedChild(_label);
    updateSize();
}

std::shared_ptr<Text> Text::create() { return std::shared_ptr<Text>(new Text()); }

std::shared_ptr<Text> Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    auto t = create();
    // These go straight to the label, so the size is worked out once for all three values, by
    // setString.
    t->_label->setFontName(fontName);
    t->_label->setFontSize(fontSize);
    t->setString(text);
    return t;
}

std::shared_ptr<Widget> Text::createCloneInstance() const { return create(); }

void Text::setString(const std::string& text) {
    _label->setString(text);
    updateSize();
}
const std::string& Text::getString() const { return _label->getString(); }

int Text::getStringLength() const {
    int n = 0;
    for (unsigned char c : _label->getString()) {
        // For "aé", the bytes 61 C3 A9, the mask finds a continuation byte in A9 alone, so the
        // count is 2.
        if ((c & 0xC0) != 0x80) ++n;  // continuation bytes belong to the character before
    }
    return n;
}

void Text::setFontName(const std::string& font) {
    _label->setFontName(font);
    updateSize();
}
const std::string& Text::getFontName() const { return _label->getFontName(); }

void Text::setFontSize(float size) {
    _label->setFontSize(size);
    updateSize();
}
float Text::getFontSize() const { return _label->getFontSize(); }

void Text::setTextColor(Color4B color) { _label->setTextColor(color); }
Color4B Text::getTextColor() const { return _label->getTextColor(); }

void Text::setTextAreaSize(Size size) {
    _label->setDimensions(size);
    // A real area ends the fitting to the text; a zero size clears the area but leaves the mode as
    // it was.
    if (size.width > 0 || size.height > 0) _ignoreSize = false;
    updateSize();
}
Size Text::getTextAreaSize() const { return _label->getDimensions(); }

void Text::setTextHorizontalAlignment(TextHAlignment a) { _label->setHorizontalAlignment(a); }
TextHAlignment Text::getTextHorizontalAlignment() const { return _label->getHorizontalAlignment(); }
void Text::setTextVerticalAlignment(TextVAlignment a) { _label->setVerticalAlignment(a); }
TextVAlignment Text::getTextVerticalAlignment() const { return _label->getVerticalAlignment(); }

void Text::enableOutline(Color4B color, int size) {
    _label->enableOutline(color, size);
    updateSize();
}

void Text::enableShadow(Color4B color, Vec2 offset) { _label->enableShadow(color, offset); }

void Text::disableEffect() {
    _label->disableOutline();
    _label->disableShadow();
    updateSize();
}

void Text::ignoreContentAdaptWithSize(bool ignore) {
    // Repeating the same mode must leave the dimensions alone, or an area set by setTextAreaSize
    // would be overwritten with the present content size.
    if (ignore == _ignoreSize) return;
    _ignoreSize = ignore;
    // Adapting again means one line per "\n"; not adapting keeps the present size as the area.
    _label->setDimensions(ignore ? Size() : getContentSize());
    updateSize();
}

void Text::setContentSize(Size size) {
    if (!_ignoreSize) _label->setDimensions(size);
    updateSize();
}

Size Text::getVirtualRendererSize() const { return _label->getContentSize(); }

void Text::updateSize() {
    // The label is the area when one is set, else the text's size; the widget is the label.
    Size s = _label->getContentSize();
    // Node's version is called because Text::setContentSize ends in updateSize, and the two would
    // call each other without end.
    Node::setContentSize(s);
    _label->setPosition(s.width / 2, s.height / 2);
}

void Text::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const Text*>(model);
    if (!m) return;
    const Label* l = m->_label.get();
    // Written directly: ignoreContentAdaptWithSize would also overwrite the dimensions, which are
    // copied from the model below. One updateSize at the end measures the finished label.
    _ignoreSize = m->_ignoreSize;
    _label->setFontName(l->getFontName());
    _label->setFontSize(l->getFontSize());
    _label->setTextColor(l->getTextColor());
    _label->setDimensions(l->getDimensions());
    _label->setHorizontalAlignment(l->getHorizontalAlignment());
    _label->setVerticalAlignment(l->getVerticalAlignment());
    if (l->isOutlineEnabled()) _label->enableOutline(l->getOutlineColor(), l->getOutlineSize());
    if (l->isShadowEnabled()) _label->enableShadow(l->getShadowColor(), l->getShadowOffset());
    _label->setString(l->getString());
    updateSize();
}

}  // namespace eng::ui
