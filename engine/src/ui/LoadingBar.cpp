/*
 * Draws a picture of which only a percentage is shown, filling from the left or the right. The
 * setters store their value and end in updateBar(), which fits the existing renderer to the
 * current size, direction and percentage. A new picture, a scale9 switch or a copy goes through
 * rebuildRenderer() first, because those need a new renderer.
 */
#include "eng/ui/LoadingBar.h"

#include <algorithm>

#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"

namespace eng::ui {

LoadingBar::LoadingBar() {
    setWidgetKind("LoadingBar");
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

std::shared_ptr<LoadingBar> LoadingBar::create() { return std::shared_ptr<LoadingBar>(new LoadingBar()); }

std::shared_ptr<LoadingBar> LoadingBar::create(const std::string& file, float percent) {
    return create(file, TextureResType::Local, percent);
}

std::shared_ptr<LoadingBar> LoadingBar::create(const std::string& file, TextureResType type, float percent) {
    auto b = create();
    b->loadTexture(file, type);
    b->setPercent(percent);
    return b;
}

std::shared_ptr<Widget> LoadingBar::createCloneInstance() const { return create(); }

bool LoadingBar::loadTexture(const std::string& file, TextureResType type) {
    if (!_picture.load(file, type)) return false;
    rebuildRenderer();
    return true;
}

void LoadingBar::rebuildRenderer() {
    _picture.rebuild(*this, _sizing.scale9Enabled, _capInsets, -1);
    updateBar();
}

void LoadingBar::updateBar() {
    // Comes first, since the size read below may be changed here by the picture.
    _sizing.applyContentSize(*this, _picture.frame.get());
    Node* r = getVirtualRenderer();
    if (!r) return;
    Size box = getContentSize();
    float fraction = _percent / 100;
    bool fromLeft = _direction == Direction::Left;
    // Pinned to the side it fills from.
    r->setAnchorPoint({fromLeft ? 0.0f : 1.0f, 0.5f});
    r->setPosition(fromLeft ? 0 : box.width, box.height / 2);
    r->setVisible(fraction > 0);
    // A nine-slice is resized to the filled width instead of being cropped, which keeps its end
    // caps whole.
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(r)) {
        s9->setContentSize(Size(box.width * fraction, box.height));
        return;
    }
    // The sprite shows only the filled part of the picture, scaled as the whole picture would be.
    auto* sprite = static_cast<Sprite*>(r);
    Rect whole = _picture.frame->getRect();
    float shownWidth = whole.size.width * fraction;
    // Crops from the side that empties. For a picture 200 wide starting at x = 10 in its texture,
    // 25 percent shows 50: from the left that is x = 10, from the right 210 - 50 = 160.
    float x = fromLeft ? whole.origin.x : whole.getMaxX() - shownWidth;
    sprite->setTextureRect(Rect(x, whole.origin.y, shownWidth, whole.size.height));
    bool empty = box.width <= 0 || box.height <= 0 || whole.size.width <= 0 || whole.size.height <= 0;
    // Avoids dividing by a zero picture size and scaling to nothing.
    if (empty) {
        sprite->setScale(1);
    } else {
        // The scale comes from the whole picture, not the cropped part: in a box 400 wide, those
        // 50 are drawn at scale 2 and cover 100, a quarter of the box.
        sprite->setScale(box.width / whole.size.width, box.height / whole.size.height);
    }
}

void LoadingBar::setDirection(Direction d) {
    _direction = d;
    updateBar();
}

void LoadingBar::setPercent(float percent) {
    _percent = std::clamp(percent, 0.0f, 100.0f);
    updateBar();
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (enabled == _sizing.scale9Enabled) return;
    _sizing.scale9Enabled = enabled;
    rebuildRenderer();
}

void LoadingBar::setCapInsets(const Rect& capInsets) {
    // Stored even if the present renderer can't use it, so that a later rebuild picks it up.
    _capInsets = capInsets;
    if (detail::setRendererCapInsets(getVirtualRenderer(), capInsets)) updateBar();
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    _sizing.ignoreSize = ignore;
    updateBar();
}

void LoadingBar::setContentSize(Size size) {
    _sizing.setCustomSize(size);
    updateBar();
}

void LoadingBar::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const LoadingBar*>(model);
    if (!m) return;
    _picture.copySource(m->_picture);
    _sizing = m->_sizing;
    _capInsets = m->_capInsets;
    _direction = m->_direction;
    _percent = m->_percent;
    // Must come last, as it reads the fields copied above.
    rebuildRenderer();
}

}  // namespace eng::ui
