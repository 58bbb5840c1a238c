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
    auto frame = loadWidgetPicture(file, type);
    if (!frame) return false;
    _file = file;
    _resType = type;
    _frame = std::move(frame);
    _pictureSize = _frame->getRect().size;
    rebuildRenderer();
    return true;
}

Node* LoadingBar::getVirtualRenderer() const {
    if (_scale9) return _scale9.get();
    return _sprite.get();
}

void LoadingBar::rebuildRenderer() {
    if (_sprite) removeProtectedChild(_sprite);
    if (_scale9) removeProtectedChild(_scale9);
    _sprite.reset();
    _scale9.reset();
    if (_frame) {
        if (_scale9Enabled) {
            _scale9 = Scale9Sprite::createWithSpriteFrame(_frame, _capInsets);
            addProtectedChild(_scale9, -1);
        } else {
            _sprite = Sprite::createWithSpriteFrame(_frame);
            addProtectedChild(_sprite, -1);
        }
    }
    updateBar();
}

void LoadingBar::updateBar() {
    if ((adaptsToPicture() || !_hasCustomSize) && _frame) {
        Node::setContentSize(_pictureSize);
    } else if (_hasCustomSize) {
        Node::setContentSize(_customSize);
    }
    Node* r = getVirtualRenderer();
    if (!r) return;
    Size box = getContentSize();
    float fraction = _percent / 100;
    bool fromLeft = _direction == Direction::Left;
    // Pinned to the side it fills from.
    r->setAnchorPoint({fromLeft ? 0.0f : 1.0f, 0.5f});
    r->setPosition(fromLeft ? 0 : box.width, box.height / 2);
    r->setVisible(fraction > 0);
    if (_scale9) {
        _scale9->setContentSize(Size(box.width * fraction, box.height));
        return;
    }
    // The sprite shows only the filled part of the picture, scaled as the whole picture would be.
    Rect whole = _frame->getRect();
    float shownWidth = whole.size.width * fraction;
    float x = fromLeft ? whole.origin.x : whole.getMaxX() - shownWidth;
    _sprite->setTextureRect(Rect(x, whole.origin.y, shownWidth, whole.size.height));
    bool empty = box.width <= 0 || box.height <= 0 || whole.size.width <= 0 || whole.size.height <= 0;
    if (empty) {
        _sprite->setScale(1);
    } else {
        _sprite->setScale(box.width / whole.size.width, box.height / whole.size.height);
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
    if (enabled == _scale9Enabled) return;
    _scale9Enabled = enabled;
    rebuildRenderer();
}

void LoadingBar::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    if (_scale9) {
        _scale9->setCapInsets(capInsets);
        updateBar();
    }
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    _ignoreSize = ignore;
    updateBar();
}

void LoadingBar::setContentSize(Size size) {
    _customSize = size;
    _hasCustomSize = true;
    updateBar();
}

void LoadingBar::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const LoadingBar*>(model);
    if (!m) return;
    _file = m->_file;
    _resType = m->_resType;
    _frame = m->_frame;
    _pictureSize = m->_pictureSize;
    _direction = m->_direction;
    _percent = m->_percent;
    _scale9Enabled = m->_scale9Enabled;
    _capInsets = m->_capInsets;
    _ignoreSize = m->_ignoreSize;
    _hasCustomSize = m->_hasCustomSize;
    _customSize = m->_customSize;
    rebuildRenderer();
}

}  // namespace eng::ui
