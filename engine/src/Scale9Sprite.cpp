/*
 * Draws a picture stretched to any size as a grid of nine slices, so that the corners keep their
 * size while the edges and the middle stretch. The create functions end in make(), which sets the
 * texture, the picture's rectangle in it and the insets. The insets are kept twice, as asked for
 * and as fitted to the current rectangle; setSpriteFrame() fits them again whenever the rectangle
 * changes. draw() cuts both axes of the drawn size and of the texture, then joins the 16 crossing
 * points into triangles.
 */
#include "eng/Scale9Sprite.h"

#include <algorithm>

#include "eng/Director.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

namespace eng {

Scale9Sprite::Scale9Sprite() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<Scale9Sprite> Scale9Sprite::make(std::shared_ptr<Texture> texture, const Rect& rect,
                                                 const Rect& capInsets) {
    if (!texture) return nullptr;
    auto s = std::shared_ptr<Scale9Sprite>(new Scale9Sprite());
    s->_texture = std::move(texture);
    s->_rect = rect;
    // Must follow the assignment of _rect, because the insets are fitted to its size.
    s->setCapInsets(capInsets);
    s->setContentSize(rect.size);
    return s;
}

std::shared_ptr<Scale9Sprite> Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    return createWithTexture(Director::getInstance()->getTextureCache()->addImage(file), capInsets);
}

std::shared_ptr<Scale9Sprite> Scale9Sprite::createWithTexture(std::shared_ptr<Texture> texture, const Rect& capInsets) {
    if (!texture) return nullptr;
    Rect whole(0, 0, static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
    return make(std::move(texture), whole, capInsets);
}

std::shared_ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame,
                                                                  const Rect& capInsets) {
    if (!frame) return nullptr;
    return make(frame->getTexture(), frame->getRect(), capInsets);
}

void Scale9Sprite::setContentSize(Size preferred) {
    Node::setContentSize(Size(std::max(0.0f, preferred.width), std::max(0.0f, preferred.height)));
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    Redraw::mark();
    // The request is stored unfitted, so a small picture does not narrow the insets for a larger
    // one set later.
    _requestedInsets = capInsets;
    float w = _rect.size.width, h = _rect.size.height;
    // An empty rectangle asks for equal thirds: a 90 by 60 picture gets a middle of 30 by 20
    // starting at (30, 20).
    if (capInsets == Rect()) {
        _capInsets = Rect(w / 3, h / 3, w / 3, h / 3);
        return;
    }
    // Kept inside the picture so every slice has a size of zero or more.
    float x0 = std::clamp(capInsets.getMinX(), 0.0f, w);
    float y0 = std::clamp(capInsets.getMinY(), 0.0f, h);
    // Using x0 as the lower limit keeps the width from going negative. In a picture 30 wide,
    // insets from 10 to 50 become 10 to 30, which leaves no right cap.
    float x1 = std::clamp(capInsets.getMaxX(), x0, w);
    float y1 = std::clamp(capInsets.getMaxY(), y0, h);
    _capInsets = Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Scale9Sprite::setTexture(const std::string& file) {
    auto texture = Director::getInstance()->getTextureCache()->addImage(file);
    if (!texture) return false;
    Rect whole(0, 0, static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
    return setSpriteFrame(SpriteFrame::create(std::move(texture), whole));
}

bool Scale9Sprite::setSpriteFrame(const std::shared_ptr<SpriteFrame>& frame) {
    // On failure the present picture stays as it was. On success the content size is left alone,
    // so the new picture is stretched to the size already set.
    if (!frame || !frame->getTexture()) return false;
    _texture = frame->getTexture();
    _rect = frame->getRect();
    setCapInsets(_requestedInsets);
    return true;
}

namespace {
// Where the two cuts of one axis land in the drawn size: the caps keep their length, or share
// the length in proportion when it is too short for both.
void cuts(float length, float lowCap, float highCap, float out[4]) {
    out[0] = 0;
    out[3] = length;
    // Caps of 20 and 30 in a length of 100 cut at 20 and 70. In a length of 25 they are halved,
    // both cuts fall at 10 and the middle vanishes.
    if (length >= lowCap + highCap) {
        out[1] = lowCap;
        out[2] = length - highCap;
    } else {
        float k = lowCap + highCap > 0 ? length / (lowCap + highCap) : 0;
        out[1] = out[2] = lowCap * k;
    }
}
}  // namespace

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, Color3B color) {
    Size s = getContentSize();
    // make() and setSpriteFrame() both refuse a null texture, which is why _texture is used here
    // without a test.
    float tw = static_cast<float>(_texture->getPixelsWide()), th = static_cast<float>(_texture->getPixelsHigh());
    if (s.width <= 0 || s.height <= 0 || opacity == 0 || tw <= 0 || th <= 0) return;

    float left = _capInsets.getMinX(), right = _rect.size.width - _capInsets.getMaxX();
    float top = _capInsets.getMinY(), bottom = _rect.size.height - _capInsets.getMaxY();
    float xs[4], ys[4];
    cuts(s.width, left, right, xs);
    cuts(s.height, bottom, top, ys);  // node y runs up from the picture's bottom edge

    // For a texture 200 wide, a rectangle at x 100 with width 40 and insets from 10 to 30, these
    // are 0.5, 0.55, 0.65 and 0.7.
    const float us[4] = {_rect.getMinX() / tw, (_rect.getMinX() + left) / tw,
                         (_rect.getMinX() + _capInsets.getMaxX()) / tw, _rect.getMaxX() / tw};
    // Listed from the picture's bottom edge to its top, so that vs[j] belongs to ys[j].
    const float vs[4] = {_rect.getMaxY() / th, (_rect.getMinY() + _capInsets.getMaxY()) / th,
                         (_rect.getMinY() + top) / th, _rect.getMinY() / th};

    Color4B c(color, opacity);
    Vertex v[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) v[j * 4 + i] = {t.apply({xs[i], ys[j]}), c, {us[i], vs[j]}};
    int idx[54];
    int n = 0;
    for (int j = 0; j < 3; ++j) {
        // Rows and columns without extent, such as a missing cap or a squeezed middle, add no
        // triangles.
        if (ys[j + 1] <= ys[j]) continue;
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i]) continue;
            // The slice's lower left point; a + 1 lies to its right and a + 4 above it. The middle
            // slice has a = 5 and uses points 5, 6, 10 and 9.
            int a = j * 4 + i;
            int quad[6] = {a, a + 1, a + 5, a, a + 5, a + 4};
            for (int q : quad) idx[n++] = q;
        }
    }
    if (n > 0) renderer.drawTriangles(_texture.get(), v, 16, idx, n);
}

}  // namespace eng
