/*
 * A check box made of up to five pictures: normal, selected and disabled backgrounds, and normal
 * and disabled crosses. Loading a part replaces its frame and sprite, lays out all parts again and
 * picks which ones show. Layout takes its size from the normal background, while visibility
 * depends on the enabled, bright, highlighted and selected states. A released touch flips the
 * selection and then tells the callback.
 */
#include "eng/ui/CheckBox.h"

#include "eng/Sprite.h"

namespace eng::ui {

CheckBox::CheckBox() {
    setWidgetKind("CheckBox");
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setTouchEnabled(true);
}

std::shared_ptr<CheckBox> CheckBox::create() { return std::shared_ptr<CheckBox>(new CheckBox()); }

std::shared_ptr<CheckBox> CheckBox::create(const std::string& background, const std::string& cross,
                                           TextureResType type) {
    // The empty names leave those parts without a sprite, so showState falls back to the normal
    // background and cross.
    return create(background, "", cross, "", "", type);
}

std::shared_ptr<CheckBox> CheckBox::create(const std::string& background, const std::string& backgroundSelected,
                                           const std::string& cross, const std::string& backgroundDisabled,
                                           const std::string& crossDisabled, TextureResType type) {
    auto c = create();
    c->loadTextures(background, backgroundSelected, cross, backgroundDisabled, crossDisabled, type);
    return c;
}

std::shared_ptr<Widget> CheckBox::createCloneInstance() const { return create(); }

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, TextureResType type) {
    // The parts load independently: one that fails keeps its earlier picture and does not stop the
    // others.
    loadTextureBackGround(background, type);
    loadTextureBackGroundSelected(backgroundSelected, type);
    loadTextureFrontCross(cross, type);
    loadTextureBackGroundDisabled(backgroundDisabled, type);
    loadTextureFrontCrossDisabled(crossDisabled, type);
}

bool CheckBox::loadTextureBackGround(const std::string& file, TextureResType type) {
    return loadPart(kBackGround, file, type);
}
bool CheckBox::loadTextureBackGroundSelected(const std::string& file, TextureResType type) {
    return loadPart(kBackGroundSelected, file, type);
}
bool CheckBox::loadTextureFrontCross(const std::string& file, TextureResType type) {
    return loadPart(kFrontCross, file, type);
}
bool CheckBox::loadTextureBackGroundDisabled(const std::string& file, TextureResType type) {
    return loadPart(kBackGroundDisabled, file, type);
}
bool CheckBox::loadTextureFrontCrossDisabled(const std::string& file, TextureResType type) {
    return loadPart(kFrontCrossDisabled, file, type);
}

bool CheckBox::loadPart(PartIndex index, const std::string& file, TextureResType type) {
    std::shared_ptr<SpriteFrame> frame;
    // An empty name clears the part. A name that fails to load returns before anything is changed,
    // so the old picture stays on show.
    if (!file.empty()) {
        frame = loadWidgetPicture(file, type);
        if (!frame) return false;
    }
    Part& p = _parts[index];
    p.file = file;
    p.resType = type;
    p.frame = std::move(frame);
    // The old sprite must leave the tree before p.sprite is overwritten, because that pointer is
    // what identifies the child to remove.
    if (p.sprite) removeProtectedChild(p.sprite);
    p.sprite = p.frame ? Sprite::createWithSpriteFrame(p.frame) : nullptr;
    // Crosses go over the backgrounds.
    bool cross = index == kFrontCross || index == kFrontCrossDisabled;
    if (p.sprite) addProtectedChild(p.sprite, cross ? 0 : -1);
    // A new normal background can change the content size, which affects every part, so all of
    // them are fitted again and not just this one.
    layoutParts();
    showState();
    return true;
}

Size CheckBox::getVirtualRendererSize() const {
    const Part& bg = _parts[kBackGround];
    return bg.frame ? bg.frame->getRect().size : Size();
}

void CheckBox::setContentSize(Size size) {
    // The size is recorded first; applyContentSize then decides whether it or the background
    // picture's size wins.
    _sizing.setCustomSize(size);
    layoutParts();
}

void CheckBox::ignoreContentAdaptWithSize(bool ignore) {
    _sizing.ignoreSize = ignore;
    layoutParts();
}

void CheckBox::layoutParts() {
    // The content size must be settled first, since the fitting below stretches each sprite to it.
    _sizing.applyContentSize(*this, _parts[kBackGround].frame.get());
    for (Part& p : _parts) detail::fitPictureRenderer(p.sprite.get(), getContentSize());
}

// Changes the state without calling the event callback; only releaseUpEvent reports a change.
void CheckBox::setSelected(bool selected) {
    _selected = selected;
    showState();
}

void CheckBox::showState() {
    bool disabled = !isEnabled() || !isBright();
    // Falls back when the preferred part has no sprite. A disabled, selected box with only a
    // normal background and cross loaded still shows both of those.
    auto shown = [this](PartIndex preferred, PartIndex fallback) {
        return _parts[preferred].sprite ? preferred : fallback;
    };
    PartIndex bg = kBackGround;
    PartIndex cross = kFrontCross;
    if (disabled) {
        bg = shown(kBackGroundDisabled, kBackGround);
        cross = shown(kFrontCrossDisabled, kFrontCross);
    } else if (isHighlighted()) {
        bg = shown(kBackGroundSelected, kBackGround);
    }
    for (int i = 0; i < kPartCount; ++i) {
        Sprite* s = _parts[i].sprite.get();
        if (!s) continue;
        // At most one background and one cross are visible, the cross only while selected.
        s->setVisible(i == bg || (_selected && i == cross));
    }
}

void CheckBox::onPressStateChangedToNormal() { showState(); }
void CheckBox::onPressStateChangedToPressed() { showState(); }
void CheckBox::onPressStateChangedToDisabled() { showState(); }

void CheckBox::releaseUpEvent() {
    auto keep = weak_from_this().lock();  // the callbacks may remove the box
    Widget::releaseUpEvent();
    // The flip comes before the callback, so the callback already sees the new state.
    setSelected(!_selected);
    if (_eventCallback) {
        // Calling a copy lets the callback replace _eventCallback without destroying the function
        // that is running.
        auto cb = _eventCallback;
        cb(this, _selected ? CheckBoxEventType::Selected : CheckBoxEventType::Unselected);
    }
}

void CheckBox::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const CheckBox*>(model);
    if (!m) return;
    _sizing = m->_sizing;
    _selected = m->_selected;
    for (int i = 0; i < kPartCount; ++i) {
        Part& p = _parts[i];
        const Part& mp = m->_parts[i];
        if (p.sprite) removeProtectedChild(p.sprite);
        p.file = mp.file;
        p.resType = mp.resType;
        p.frame = mp.frame;
        // Frames are shared with the model, but each box needs sprites of its own as children.
        p.sprite = p.frame ? Sprite::createWithSpriteFrame(p.frame) : nullptr;
        bool cross = i == kFrontCross || i == kFrontCrossDisabled;
        if (p.sprite) addProtectedChild(p.sprite, cross ? 0 : -1);
    }
    layoutParts();
    showState();
}

}  // namespace eng::ui
