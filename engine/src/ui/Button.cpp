/*
 * A button made of up to three pictures, for the normal, pressed and disabled states, with a title
 * label over them. Each loaded picture has its own renderer, and `showState` leaves at most one
 * visible. `layoutRenderers` fits the pictures and the title to the content size and applies the
 * zoom while pressed. A change of picture or scale mode rebuilds renderers first, then lays them
 * out, then picks the one to show; a change of press state needs just the last two.
 */
#include "eng/ui/Button.h"

namespace eng::ui {

namespace {
constexpr int kPictureZ = -1;
constexpr int kTitleZ = 1;
}  // namespace

// The title is made here and kept, even while its text is empty, so the other methods use `_title`
// without a null check.
Button::Button() {
    setWidgetKind("Button");
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    _title = Label::createWithTTF("", "", 20, Size(), TextHAlignment::Center, TextVAlignment::Center);
    addProtectedChild(_title, kTitleZ);
    setTouchEnabled(true);
}

std::shared_ptr<Button> Button::create() { return std::shared_ptr<Button>(new Button()); }

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled, TextureResType type) {
    auto b = create();
    b->loadTextures(normal, pressed, disabled, type);
    return b;
}

std::shared_ptr<Widget> Button::createCloneInstance() const { return create(); }

// ---- pictures ------------------------------------------------------------------------------------

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    // The results are not passed on, and a picture that fails does not stop the others. Call the
    // single loaders to learn which one failed.
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

bool Button::loadTextureNormal(const std::string& file, TextureResType type) {
    return loadState(_normal, file, type, kPictureZ);
}
bool Button::loadTexturePressed(const std::string& file, TextureResType type) {
    return loadState(_pressed, file, type, kPictureZ);
}
bool Button::loadTextureDisabled(const std::string& file, TextureResType type) {
    return loadState(_disabled, file, type, kPictureZ);
}

// False means the picture could not be loaded, and the renderers are left alone. The same picture
// again counts as success without a rebuild. After a rebuild the new renderer has to be fitted and
// its visibility set, hence the two calls that follow.
bool Button::loadState(State& state, const std::string& file, TextureResType type, int z) {
    const auto loaded = state.reload(file, type, true);
    if (loaded == State::Loaded::Failed) return false;
    if (loaded == State::Loaded::Same) return true;
    rebuildRenderer(state, z);
    layoutRenderers();
    showState();
    return true;
}

void Button::rebuildRenderer(State& state, int z) { state.rebuild(*this, _sizing.scale9Enabled, _capInsets, z); }

// The normal picture alone sets the natural size; the other two are fitted to the button's box.
Size Button::getVirtualRendererSize() const { return _normal.size(); }

void Button::setScale9Enabled(bool enabled) {
    if (enabled == _sizing.scale9Enabled) return;
    _sizing.scale9Enabled = enabled;
    for (State* s : {&_normal, &_pressed, &_disabled}) rebuildRenderer(*s, kPictureZ);
    layoutRenderers();
    showState();
}

// Stored as well as applied, since `rebuildRenderer` hands the stored insets to renderers made
// later.
void Button::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    for (State* s : {&_normal, &_pressed, &_disabled}) detail::setRendererCapInsets(s->renderer.get(), capInsets);
}

// ---- size ----------------------------------------------------------------------------------------

void Button::setContentSize(Size size) {
    _sizing.setCustomSize(size);
    layoutRenderers();
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    _sizing.ignoreSize = ignore;
    layoutRenderers();
}

void Button::layoutRenderers() {
    // Has to come first, as the box read below is the content size it settles.
    _sizing.applyContentSize(*this, _normal.frame.get());
    // Only the shown state grows while pressed.
    bool zoomed = _pressedActionEnabled && isHighlighted() && isEnabled() && isBright();
    // With a `_zoomScale` of 0.1 the pictures and title are drawn at 1.1 times their size while
    // pressed; the content size itself stays as it is.
    float zoom = zoomed ? 1 + _zoomScale : 1;
    Size box = getContentSize();
    for (State* s : {&_normal, &_pressed, &_disabled}) detail::fitPictureRenderer(s->renderer.get(), box, zoom);
    _title->setPosition(box.width / 2, box.height / 2);
    _title->setScale(zoom);
}

// ---- states --------------------------------------------------------------------------------------

void Button::setPressedActionEnabled(bool enabled) {
    _pressedActionEnabled = enabled;
    layoutRenderers();
}

void Button::showState() {
    Node* normal = _normal.renderer.get();
    Node* shown = normal;
    bool tint = false;
    // Disabled or not bright wins over highlighted. Without a disabled picture the normal one
    // stands in, tinted; without a pressed picture the normal one stays as it is.
    if (!isEnabled() || !isBright()) {
        if (_disabled.renderer) {
            shown = _disabled.renderer.get();
        } else {
            tint = true;
        }
    } else if (isHighlighted() && _pressed.renderer) {
        shown = _pressed.renderer.get();
    }
    for (State* s : {&_normal, &_pressed, &_disabled}) {
        if (s->renderer) s->renderer->setVisible(s->renderer.get() == shown);
    }
    // Set on each call, so the tint goes away again once the button is enabled.
    if (normal) normal->setColor(tint ? kDisabledTint : Color3B::WHITE);
}

// As in the two handlers below, the layout is redone along with the picture because the zoom
// depends on the press state.
void Button::onPressStateChangedToNormal() {
    showState();
    layoutRenderers();
}
void Button::onPressStateChangedToPressed() {
    showState();
    layoutRenderers();
}
void Button::onPressStateChangedToDisabled() {
    showState();
    layoutRenderers();
}

// ---- title ---------------------------------------------------------------------------------------

void Button::setTitleText(const std::string& text) { _title->setString(text); }
const std::string& Button::getTitleText() const { return _title->getString(); }
void Button::setTitleFontName(const std::string& font) { _title->setFontName(font); }
const std::string& Button::getTitleFontName() const { return _title->getFontName(); }
void Button::setTitleFontSize(float size) { _title->setFontSize(size); }
float Button::getTitleFontSize() const { return _title->getFontSize(); }
// Sets the label's node colour, which is separate from its text colour; a clone copies both.
void Button::setTitleColor(Color3B color) { _title->setColor(color); }
Color3B Button::getTitleColor() const { return _title->getColor(); }

void Button::setTitleAlignment(TextHAlignment h, TextVAlignment v) {
    _title->setHorizontalAlignment(h);
    _title->setVerticalAlignment(v);
}

// ---- cloning -------------------------------------------------------------------------------------

void Button::copySpecialProperties(const Widget* model) {
    // A model that is not a Button changes nothing.
    auto* m = dynamic_cast<const Button*>(model);
    if (!m) return;
    // Sizing and cap insets come before the loop, because `rebuildRenderer` reads them for each
    // picture.
    _sizing = m->_sizing;
    _capInsets = m->_capInsets;
    _pressedActionEnabled = m->_pressedActionEnabled;
    _zoomScale = m->_zoomScale;
    for (auto [mine, theirs] :
         {std::pair{&_normal, &m->_normal}, std::pair{&_pressed, &m->_pressed}, std::pair{&_disabled, &m->_disabled}}) {
        mine->copySource(*theirs);
        rebuildRenderer(*mine, kPictureZ);
    }
    const Label* t = m->_title.get();
    _title->setFontName(t->getFontName());
    _title->setFontSize(t->getFontSize());
    _title->setTextColor(t->getTextColor());
    _title->setDimensions(t->getDimensions());
    _title->setHorizontalAlignment(t->getHorizontalAlignment());
    _title->setVerticalAlignment(t->getVerticalAlignment());
    // Effects are only switched on, never off, so this expects a title without any, as a new clone
    // has.
    if (t->isOutlineEnabled()) _title->enableOutline(t->getOutlineColor(), t->getOutlineSize());
    if (t->isShadowEnabled()) _title->enableShadow(t->getShadowColor(), t->getShadowOffset());
    _title->setColor(t->getColor());
    _title->setOpacity(t->getOpacity());
    _title->setVisible(t->isVisible());
    _title->setString(t->getString());
    // The title's position and scale are worked out again here rather than copied from the model,
    // which may be zoomed at that moment.
    layoutRenderers();
    showState();
}

}  // namespace eng::ui
