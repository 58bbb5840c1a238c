#include "eng/ui/ImageView.h"

#include "eng/Director.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"

namespace eng::ui {

std::shared_ptr<SpriteFrame> loadWidgetPicture(const std::string& file, TextureResType type) {
    if (file.empty()) return nullptr;
    if (type == TextureResType::Plist) return SpriteFrameCache::getInstance()->getSpriteFrameByName(file);
    auto texture = Director::getInstance()->getTextureCache()->addImage(file);
    if (!texture) return nullptr;
    return SpriteFrame::create(texture, Rect(Vec2(), texture->getContentSize()));
}

namespace detail {

std::shared_ptr<Node> makePictureRenderer(const std::shared_ptr<SpriteFrame>& frame, bool scale9,
                                          const Rect& capInsets) {
    if (!frame) return nullptr;
    if (scale9) return Scale9Sprite::createWithSpriteFrame(frame, capInsets);
    return Sprite::createWithSpriteFrame(frame);
}

void fitPictureRenderer(Node* renderer, Size box, float zoom) {
    if (!renderer) return;
    renderer->setPosition(box.width / 2, box.height / 2);
    bool empty = box.width <= 0 || box.height <= 0;
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(renderer)) {
        if (!empty) s9->setContentSize(box);
        renderer->setScale(zoom);
        return;
    }
    auto* sprite = dynamic_cast<Sprite*>(renderer);
    Size own = sprite ? sprite->getTextureRect().size : renderer->getContentSize();
    if (empty || own.width <= 0 || own.height <= 0) {
        renderer->setScale(zoom);
        return;
    }
    renderer->setScale(box.width / own.width * zoom, box.height / own.height * zoom);
}

}  // namespace detail

ImageView::ImageView() {
    setWidgetKind("ImageView");
    // The picture is the widget's look, so the widget's colour and opacity reach it.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

std::shared_ptr<ImageView> ImageView::create() { return std::shared_ptr<ImageView>(new ImageView()); }

std::shared_ptr<ImageView> ImageView::create(const std::string& file, TextureResType type) {
    auto v = create();
    v->loadTexture(file, type);
    return v;
}

std::shared_ptr<Widget> ImageView::createCloneInstance() const { return create(); }

bool ImageView::loadTexture(const std::string& file, TextureResType type) {
    auto frame = loadWidgetPicture(file, type);
    if (!frame) return false;
    _file = file;
    _resType = type;
    _frame = std::move(frame);
    _pictureSize = _frame->getRect().size;
    rebuildRenderer();
    return true;
}

Node* ImageView::getVirtualRenderer() const {
    if (_scale9) return _scale9.get();
    return _sprite.get();
}

void ImageView::rebuildRenderer() {
    if (_sprite) removeProtectedChild(_sprite);
    if (_scale9) removeProtectedChild(_scale9);
    _sprite.reset();
    _scale9.reset();
    if (_frame) {
        if (_scale9Enabled) {
            _scale9 = std::static_pointer_cast<Scale9Sprite>(detail::makePictureRenderer(_frame, true, _capInsets));
            addProtectedChild(_scale9, -1);
        } else {
            _sprite = std::static_pointer_cast<Sprite>(detail::makePictureRenderer(_frame, false, _capInsets));
            addProtectedChild(_sprite, -1);
        }
    }
    layoutRenderer();
}

void ImageView::layoutRenderer() {
    // The picture's size while adapting or until a size is asked for, else the one asked for.
    if ((adaptsToPicture() || !_hasCustomSize) && _frame) {
        Node::setContentSize(_pictureSize);
    } else if (_hasCustomSize) {
        Node::setContentSize(_customSize);
    }
    detail::fitPictureRenderer(getVirtualRenderer(), getContentSize());
}

void ImageView::setContentSize(Size size) {
    _customSize = size;
    _hasCustomSize = true;
    layoutRenderer();
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    _ignoreSize = ignore;
    layoutRenderer();
}

void ImageView::setScale9Enabled(bool enabled) {
    if (enabled == _scale9Enabled) return;
    _scale9Enabled = enabled;
    rebuildRenderer();
}

void ImageView::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    if (_scale9) _scale9->setCapInsets(capInsets);
}

void ImageView::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const ImageView*>(model);
    if (!m) return;
    _file = m->_file;
    _resType = m->_resType;
    _frame = m->_frame;
    _pictureSize = m->_pictureSize;
    _scale9Enabled = m->_scale9Enabled;
    _capInsets = m->_capInsets;
    _ignoreSize = m->_ignoreSize;
    _hasCustomSize = m->_hasCustomSize;
    _customSize = m->_customSize;
    rebuildRenderer();
}

}  // namespace eng::ui
