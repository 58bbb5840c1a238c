/*
 * A container panel with an optional colour or gradient, an optional background image, and linear
 * arrangement of its child widgets. Background setters store their value and call
 * updateBackground, which brings the helper nodes in line with the fields. Arrangement is put off:
 * changes set _layoutDirty, and the next visit of a visible panel runs doLayout before drawing.
 * Absolute layouts leave the children where they are.
 */
#include "eng/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "eng/Renderer.h"

namespace eng::ui {

namespace {

// Below the background picture.
constexpr int kColorZ = detail::BackgroundPicture::kZOrder - 1;

Color3B lerp(Color3B a, Color3B b, float t) {
    auto mix = [t](uint8_t x, uint8_t y) {
        // The subtraction is done in float, so falling channels work too: from 200 to 100 at t =
        // 0.25 gives 175.
        return static_cast<uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// Fills its content rectangle with one colour (the node colour) or a gradient.
class BackgroundColorNode : public Node {
public:
    static std::shared_ptr<BackgroundColorNode> create() {
        return std::shared_ptr<BackgroundColorNode>(new BackgroundColorNode());
    }

    bool gradient = false;
    Color3B start, end;
    Vec2 vector{0, -1};

    void draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, Color3B color) override {
        Size s = getContentSize();
        if (s.width <= 0 || s.height <= 0 || opacity == 0) return;
        // Bottom-left, bottom-right, top-right, top-left, as fractions of the size.
        const Vec2 fractions[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        Vertex v[4];
        float len = vector.length();
        // A zero vector has no direction, so it is taken as straight down.
        Vec2 dir = len > 0 ? vector / len : Vec2(0, -1);
        // Projections of the corners onto the direction span [-reach, reach] around the centre.
        float reach = (std::abs(dir.x) + std::abs(dir.y)) / 2;
        for (int i = 0; i < 4; ++i) {
            Vec2 f = fractions[i];
            v[i].position = t.apply({f.x * s.width, f.y * s.height});
            Color3B c = color;
            if (gradient) {
                float along = (f.x - 0.5f) * dir.x + (f.y - 0.5f) * dir.y;
                // Maps the projection to 0..1. With the direction (0, -1) reach is 0.5, the top
                // corners get 0 and so the start colour, and the bottom corners get 1 and the end
                // colour.
                float k = reach > 0 ? (along + reach) / (2 * reach) : 0;
                c = mulColor(lerp(start, end, k), color);
            }
            v[i].color = Color4B(c, opacity);
        }
        // Two triangles that share the diagonal from bottom-left to top-right.
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        renderer.drawTriangles(nullptr, v, 4, indices, 6);
    }

private:
    BackgroundColorNode() = default;
};

}  // namespace

Layout::Layout() {
    setWidgetKind("Panel");
    setAnchorPoint({0, 0});
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

std::shared_ptr<Layout> Layout::create() { return std::shared_ptr<Layout>(new Layout()); }

std::shared_ptr<Widget> Layout::createCloneInstance() const { return create(); }

// ---- background ----------------------------------------------------------------------------------

void Layout::setBackGroundColorType(BackGroundColorType type) {
    _colorType = type;
    updateBackground();
}

void Layout::setBackGroundColor(Color3B color) {
    _color = color;
    updateBackground();
}

void Layout::setBackGroundColor(Color3B start, Color3B end) {
    _startColor = start;
    _endColor = end;
    updateBackground();
}

void Layout::setBackGroundColorVector(Vec2 vector) {
    _colorVector = vector;
    updateBackground();
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    _colorOpacity = opacity;
    updateBackground();
}

bool Layout::setBackGroundImage(const std::string& file, TextureResType type) {
    // A failed load returns early, with no background update.
    if (!_image.set(*this, file, type)) return false;
    updateBackground();
    return true;
}

void Layout::removeBackGroundImage() {
    _image.remove(*this);
    updateBackground();
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    _image.setScale9Enabled(*this, enabled);
    updateBackground();
}

void Layout::updateBackground() {
    Size s = getContentSize();
    if (_colorType == BackGroundColorType::None) {
        // Only the node goes; the colours, vector and opacity stay in the fields and are applied
        // again when a type is set later.
        if (_colorRenderer) removeProtectedChild(_colorRenderer);
        _colorRenderer.reset();
    } else {
        if (!_colorRenderer) {
            _colorRenderer = BackgroundColorNode::create();
            addProtectedChild(_colorRenderer, kColorZ);
        }
        // The cast holds because _colorRenderer is only filled with a BackgroundColorNode just
        // above.
        auto* c = static_cast<BackgroundColorNode*>(_colorRenderer.get());
        c->gradient = _colorType == BackGroundColorType::Gradient;
        c->start = _startColor;
        c->end = _endColor;
        c->vector = _colorVector;
        // The gradient is multiplied by the node colour when drawn, so white keeps the start and
        // end colours as given.
        c->setColor(c->gradient ? Color3B::WHITE : _color);
        c->setOpacity(_colorOpacity);
        c->setContentSize(s);
    }
    // Runs for every colour type, since the image does not depend on the colour node.
    _image.fit(s);
}

// ---- arrangement ---------------------------------------------------------------------------------

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    _layoutDirty = true;
    // The arrangement happens in visit, so a redraw is requested for the new type to take effect.
    Redraw::mark();
}

void Layout::addChild(const std::shared_ptr<Node>& child, int localZOrder) {
    Widget::addChild(child, localZOrder);
    _layoutDirty = true;
}

void Layout::setContentSize(Size size) {
    Widget::setContentSize(size);
    // Both the colour node and the image follow the content size, so they are brought up to date
    // at once, while the children wait for doLayout.
    updateBackground();
    _layoutDirty = true;
}

void Layout::forceDoLayout() { doLayout(); }

void Layout::visit(Renderer& renderer, const AffineTransform& parentTransform, const DrawInherit& inherit) {
    // A hidden panel keeps its dirty flag and is arranged on its first visit after it is shown.
    if (_layoutDirty && isVisible()) doLayout();
    Widget::visit(renderer, parentTransform, inherit);
}

void Layout::doLayout() {
    _layoutDirty = false;
    if (_layoutType == Type::Absolute) return;
    Size box = getContentSize();
    bool vertical = _layoutType == Type::Vertical;
    // Vertical stacks from the top edge down, horizontal rows from the left edge right.
    float cursor = vertical ? box.height : 0;
    auto children = getChildren();  // moving children must not disturb the iteration
    for (const auto& node : children) {
        auto* w = dynamic_cast<Widget*>(node.get());
        // Plain nodes and hidden widgets are neither moved nor given space in the row.
        if (!w || !w->isVisible()) continue;
        const LinearLayoutParameter& p = w->getLayoutParameter();
        const Margin& m = p.margin;
        Rect bb = w->getBoundingBox();
        float x, y;  // the wanted bottom-left corner of the bounding box
        if (vertical) {
            // In a box 300 high, a child 50 high with margins top 10 and bottom 5 gets y = 240 and
            // leaves the cursor at 235. Nothing stops the cursor from going below zero when the
            // children need more room.
            y = cursor - m.top - bb.size.height;
            cursor = y - m.bottom;
            switch (p.gravity) {
            case LinearGravity::Right: x = box.width - m.right - bb.size.width; break;
            // Unequal margins shift the child off centre: 80 wide in a box of 200 with a left
            // margin of 10 gives 60 + 10 = 70.
            case LinearGravity::CenterHorizontal: x = (box.width - bb.size.width) / 2 + m.left - m.right; break;
            default: x = m.left; break;
            }
        } else {
            x = cursor + m.left;
            // A first child 60 wide with margins left 5 and right 10 sits at x = 5 and moves the
            // cursor to 75.
            cursor = x + bb.size.width + m.right;
            switch (p.gravity) {
            case LinearGravity::Bottom: y = m.bottom; break;
            case LinearGravity::CenterVertical: y = (box.height - bb.size.height) / 2 + m.bottom - m.top; break;
            default: y = box.height - m.top - bb.size.height; break;
            }
        }
        // The position is the anchor point, not the corner, so the widget is moved by the distance
        // its bounding box must travel. At x = 50 with the box at 30 and 10 wanted, it goes to 30.
        w->setPosition(w->getPosition() + Vec2(x - bb.origin.x, y - bb.origin.y));
    }
}

// ---- cloning -------------------------------------------------------------------------------------

void Layout::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const Layout*>(model);
    if (!m) return;
    _colorType = m->_colorType;
    _color = m->_color;
    _startColor = m->_startColor;
    _endColor = m->_endColor;
    _colorVector = m->_colorVector;
    _colorOpacity = m->_colorOpacity;
    _image.copyFrom(*this, m->_image);
    _layoutType = m->_layoutType;
    _layoutDirty = true;
    // copyFrom fitted the image to this panel's last box; this fits it to the current content size
    // and also creates or removes the colour node for the copied type.
    updateBackground();
}

}  // namespace eng::ui
