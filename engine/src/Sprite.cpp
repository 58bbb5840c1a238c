/*
 * Draws a rectangle of a texture as a quad of two triangles, coloured by the tint and opacity
 * passed to draw. A picture chosen by file, texture or frame ends up in setTextureRect, which
 * stores the rectangle, drops the remembered frame and resizes the content. On drawing, the
 * content size gives the corners and uvAt maps them into the stored rectangle, so the two may
 * differ in size. The factories return null when they get no picture.
 */
#include "eng/Sprite.h"

#include "eng/Director.h"
#include "eng/Renderer.h"
#include "eng/Texture.h"

namespace eng {

namespace {
Rect wholeTexture(const Texture& t) {
    return Rect(0, 0, static_cast<float>(t.getPixelsWide()), static_cast<float>(t.getPixelsHigh()));
}
}  // namespace

std::shared_ptr<SpriteFrame> SpriteFrame::create(std::shared_ptr<Texture> texture, const Rect& rect,
                                                 Size originalSize) {
    auto f = std::shared_ptr<SpriteFrame>(new SpriteFrame());
    f->_texture = std::move(texture);
    f->_rect = rect;
    // Both sides must be positive: a size of 0 by 32 counts as not given, and the rectangle's size
    // is used.
    f->_originalSize = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return f;
}

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<Sprite> Sprite::create() { return std::shared_ptr<Sprite>(new Sprite()); }

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
    auto s = create();
    if (!s->setTexture(file)) return nullptr;
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture, std::optional<Rect> rect) {
    if (!texture) return nullptr;
    auto s = create();
    s->setTexture(std::move(texture));
    if (rect) s->setTextureRect(*rect);
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame) {
    if (!frame) return nullptr;
    auto s = create();
    s->setSpriteFrame(std::move(frame));
    return s;
}

bool Sprite::setTexture(const std::string& file) {
    return setTexture(Director::getInstance()->getTextureCache()->addImage(file));
}

bool Sprite::setTexture(std::shared_ptr<Texture> texture) {
    if (!texture) return false;
    // Measured first, because the pointer is moved away two lines further on.
    Rect r = wholeTexture(*texture);
    if (texture != _texture) Redraw::mark();
    _texture = std::move(texture);
    setTextureRect(r);
    return true;
}

void Sprite::setTextureRect(const Rect& rect) {
    if (rect != _rect) Redraw::mark();
    _rect = rect;
    _frame.reset();
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(std::shared_ptr<SpriteFrame> frame) {
    if (!frame) return;
    if (frame->getTexture() != _texture) Redraw::mark();
    _texture = frame->getTexture();
    // This call resets _frame, so the new frame can be stored only after it.
    setTextureRect(frame->getRect());
    // Kept so that getSpriteFrame() hands back the very frame that was set.
    _frame = std::move(frame);
}

std::shared_ptr<SpriteFrame> Sprite::getSpriteFrame() const {
    // Built on first request and kept until the rectangle or texture is set again, so repeated
    // calls return the same object.
    if (!_frame) _frame = SpriteFrame::create(_texture, _rect);
    return _frame;
}

// f runs from 0 to 1 across the content. With a texture 100 wide and a rectangle at x 20, width
// 40, f.x = 0.25 gives u = (20 + 10) / 100 = 0.3; flipped, f.x becomes 0.75 and u is 0.5.
Vec2 Sprite::uvAt(Vec2 f) const {
    if (_flippedX) f.x = 1 - f.x;
    if (_flippedY) f.y = 1 - f.y;
    float tw = _texture ? static_cast<float>(_texture->getPixelsWide()) : 1;
    float th = _texture ? static_cast<float>(_texture->getPixelsHigh()) : 1;
    if (tw <= 0 || th <= 0) return {0, 0};
    // The content's top (f.y = 1) is the rectangle's top row, which has the smallest v.
    return {(_rect.getMinX() + f.x * _rect.size.width) / tw, (_rect.getMinY() + (1 - f.y) * _rect.size.height) / th};
}

void Sprite::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, Color3B color) {
    Size s = getContentSize();
    if (s.width <= 0 || s.height <= 0 || opacity == 0) return;
    Color4B c(color, opacity);
    static const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {t.apply({corners[i].x * s.width, corners[i].y * s.height}), c, uvAt(corners[i])};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(_texture.get(), v, 4, idx, 6);
}

}  // namespace eng
