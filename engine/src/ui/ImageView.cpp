/*
 * Shared picture handling for widgets, followed by the ImageView built on it. A name becomes a
 * sprite frame, the frame becomes a plain or nine-sliced renderer, and the renderer is fitted to
 * the widget's box. WidgetPicture holds source and renderer together and reports whether a load
 * changed anything, so that its owner rebuilds only when needed. ImageView adds the sizing rules:
 * every change of source, size or mode ends in layoutRenderer.
 */
#include "eng/ui/ImageView.h"

#include "eng/Director.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"

namespace eng::ui {

std::shared_ptr<SpriteFrame> loadWidgetPicture(const std::string& file, TextureResType type) {
    if (file.empty()) return nullptr;
    // For Plist the name is that of a frame already in the cache, not of an image file.
    if (type == TextureResType::Plist) return SpriteFrameCache::getInstance()->getSpriteFrameByName(file);
    auto texture = Director::getInstance()->getTextureCache()->addImage(file);
    if (!texture) return nullptr;
    // A local file becomes a frame that covers the whole texture, which is also what reload checks
    // for in its short cut.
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
    // A nine-sliced renderer takes the box as its content size and only the zoom as its scale, so
    // its corners are not stretched. An empty box leaves its earlier size.
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(renderer)) {
        if (!empty) s9->setContentSize(box);
        renderer->setScale(zoom);
        return;
    }
    auto* sprite = dynamic_cast<Sprite*>(renderer);
    Size own = sprite ? sprite->getTextureRect().size : renderer->getContentSize();
    // An empty box or picture would give a zero scale or a division by zero, so only the zoom is
    // applied.
    if (empty || own.width <= 0 || own.height <= 0) {
        renderer->setScale(zoom);
        return;
    }
    // Each axis is stretched separately: a 50x20 sprite in a 100x60 box with zoom 1 gets the scale
    // 2 by 3.
    renderer->setScale(box.width / own.width * zoom, box.height / own.height * zoom);
}

// Returns false for a missing or plain renderer. Callers store the insets themselves, so a later
// nine-sliced rebuild still gets them.
bool setRendererCapInsets(Node* renderer, const Rect& capInsets) {
    auto* s9 = dynamic_cast<Scale9Sprite*>(renderer);
    if (!s9) return false;
    s9->setCapInsets(capInsets);
    return true;
}

namespace {

// Compares by content, since two loads of one file can give different frame objects for the same
// picture. Two nulls are equal; a null and a frame are not.
bool sameFrame(const SpriteFrame* a, const SpriteFrame* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->getTexture() == b->getTexture() && a->getRect() == b->getRect() &&
           a->getOriginalSize() == b->getOriginalSize();
}

}  // namespace

WidgetPicture::Loaded WidgetPicture::reload(const std::string& name, TextureResType type, bool emptyClears) {
    // The file shown again, still the cache's texture: the same frame, without building one to
    // compare.
    if (renderer && frame && type == TextureResType::Local && type == resType && !name.empty() && name == file) {
        // The cache is asked again because it may now hold another texture under this name; in
        // that case the full load below runs.
        auto texture = Director::getInstance()->getTextureCache()->addImage(name);
        if (!texture) return Loaded::Failed;
        const Rect whole(Vec2(), texture->getContentSize());
        if (texture == frame->getTexture() && frame->getRect() == whole && frame->getOriginalSize() == whole.size)
            return Loaded::Same;
    }
    std::shared_ptr<SpriteFrame> loaded;
    // An empty name clears the picture only with emptyClears. Otherwise loadWidgetPicture returns
    // null for it and the load fails with the old source untouched.
    if (!name.empty() || !emptyClears) {
        loaded = loadWidgetPicture(name, type);
        if (!loaded) return Loaded::Failed;
    }
    // Must be worked out before file, resType and frame are overwritten. Without a renderer the
    // answer is Changed, so the owner builds one.
    const bool same = renderer && name == file && type == resType && sameFrame(loaded.get(), frame.get());
    file = name;
    resType = type;
    if (same) return Loaded::Same;
    frame = std::move(loaded);
    return Loaded::Changed;
}

// Swaps the renderer for one made from the current frame. With no frame the old one is removed and
// none takes its place.
void WidgetPicture::rebuild(Node& owner, bool scale9, const Rect& capInsets, int z) {
    if (renderer) owner.removeProtectedChild(renderer);
    renderer = makePictureRenderer(frame, scale9, capInsets);
    if (renderer) owner.addProtectedChild(renderer, z);
}

// The renderer is left alone, as it belongs to the other owner's tree; the caller must call
// rebuild afterwards.
void WidgetPicture::copySource(const WidgetPicture& other) {
    file = other.file;
    resType = other.resType;
    frame = other.frame;
}

Size WidgetPicture::size() const { return frame ? frame->getRect().size : Size(); }

bool BackgroundPicture::set(Node& owner, const std::string& file, TextureResType type) {
    if (!_picture.load(file, type)) return false;
    rebuild(owner);
    return true;
}

void BackgroundPicture::remove(Node& owner) {
    _picture.load("", TextureResType::Local, true);
    rebuild(owner);
}

void BackgroundPicture::setScale9Enabled(Node& owner, bool enabled) {
    // The two modes use different renderer classes, so a real switch needs a rebuild and a
    // repeated value does not.
    if (enabled == _scale9) return;
    _scale9 = enabled;
    rebuild(owner);
}

void BackgroundPicture::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    setRendererCapInsets(renderer(), capInsets);
}

void BackgroundPicture::fit(Size box) {
    // The box is kept even when there is no renderer, so that a picture set later is placed
    // correctly by rebuild.
    _box = box;
    Node* r = renderer();
    if (!r) return;
    // A plain picture keeps its own size in the middle; a nine-sliced one fills the container.
    r->setPosition(box.width / 2, box.height / 2);
    if (_scale9) r->setContentSize(box);
}

void BackgroundPicture::copyFrom(Node& owner, const BackgroundPicture& other) {
    _picture.copySource(other._picture);
    _scale9 = other._scale9;
    _capInsets = other._capInsets;
    rebuild(owner);
}

void BackgroundPicture::rebuild(Node& owner) {
    _picture.rebuild(owner, _scale9, _capInsets, kZOrder);
    fit(_box);
}

void PictureSizing::applyContentSize(Node& widget, const SpriteFrame* picture) const {
    // The picture's size wins while adapting or when no custom size was given. A custom size is
    // also used when adapting without a picture; with neither, the size stays as it is.
    if ((adaptsToPicture() || !hasCustomSize) && picture) {
        // The qualified call skips the widget's own setContentSize, which would lead back here
        // through its layout and never end.
        widget.Node::setContentSize(picture->getRect().size);
    } else if (hasCustomSize) {
        widget.Node::setContentSize(customSize);
    }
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
    const auto loaded = _picture.reload(file, type);
    if (loaded == detail::WidgetPicture::Loaded::Failed) return false;
    // Same still counts as success; it only saves the rebuild.
    if (loaded == detail::WidgetPicture::Loaded::Changed) rebuildRenderer();
    return true;
}

void ImageView::rebuildRenderer() {
    _picture.rebuild(*this, _sizing.scale9Enabled, _capInsets, -1);
    layoutRenderer();
}

void ImageView::layoutRenderer() {
    // This may change the content size that the next line reads, so the order matters.
    _sizing.applyContentSize(*this, _picture.frame.get());
    detail::fitPictureRenderer(getVirtualRenderer(), getContentSize());
}

void ImageView::setContentSize(Size size) {
    _sizing.setCustomSize(size);
    layoutRenderer();
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    _sizing.ignoreSize = ignore;
    layoutRenderer();
}

void ImageView::setScale9Enabled(bool enabled) {
    if (enabled == _sizing.scale9Enabled) return;
    _sizing.scale9Enabled = enabled;
    rebuildRenderer();
}

void ImageView::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    detail::setRendererCapInsets(getVirtualRenderer(), capInsets);
}

void ImageView::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const ImageView*>(model);
    if (!m) return;
    _picture.copySource(m->_picture);
    _sizing = m->_sizing;
    _capInsets = m->_capInsets;
    // Comes last because the rebuild reads the frame, the nine-slice mode and the insets copied
    // above.
    rebuildRenderer();
}

}  // namespace eng::ui
