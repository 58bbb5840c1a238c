/*
 * Draws part of a sprite's picture, as much as a percentage asks for. The setters clamp and store
 * the state and mark a redraw; draw() turns away the cases with nothing to show, then picks a fan
 * swept round the midpoint or a rectangle growing from it. Both shapes are worked out in a unit
 * square with y up and scaled by the content size at the end, while the sprite gives the texture
 * coordinate for the same unit point. The actions at the end animate the timer through
 * setPercentage().
 */
#include "eng/ProgressTimer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "eng/Renderer.h"
#include "eng/Sprite.h"

namespace eng {

ProgressTimer::ProgressTimer() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<ProgressTimer> ProgressTimer::create(std::shared_ptr<Sprite> sprite) {
    auto p = std::shared_ptr<ProgressTimer>(new ProgressTimer());
    p->setSprite(std::move(sprite));
    return p;
}

void ProgressTimer::setSprite(std::shared_ptr<Sprite> sprite) {
    Redraw::mark();
    _sprite = std::move(sprite);
    // Both shapes are scaled by this size, which is read from the sprite once, here. Without a
    // sprite it becomes an empty Size.
    setContentSize(_sprite ? _sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) {
    percentage = std::clamp(percentage, 0.0f, 100.0f);
    // An action that pushes past either end keeps arriving at the same clamped value and so asks
    // for no further redraw.
    if (percentage == _percentage) return;
    Redraw::mark();
    _percentage = percentage;
}

void ProgressTimer::setMidpoint(Vec2 m) {
    Redraw::mark();
    // exitPoint() expects a start inside the unit square, so the midpoint is held there.
    _midpoint = Vec2(std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(Vec2 r) {
    Redraw::mark();
    _barChangeRate = Vec2(std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f));
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, Color3B color) {
    if (!_sprite || _percentage <= 0) return;
    Size s = getContentSize();
    if (s.width <= 0 || s.height <= 0) return;
    Color4B c(mulColor(color, _sprite->getColor()), mulChannel(opacity, _sprite->getOpacity()));
    if (c.a == 0) return;
    if (_type == Type::Radial) {
        drawRadial(renderer, t, c);
    } else {
        drawBar(renderer, t, c);
    }
}

namespace {
constexpr float kTwoPi = 2 * kPi;

// Where a ray from `from` (inside the unit square) leaves the square.
Vec2 exitPoint(Vec2 from, Vec2 dir) {
    // The nearest border the ray heads for wins. From (0.5, 0.5) straight up, just the upper
    // border counts: t is 0.5 and the result (0.5, 1). An axis with almost no movement is left
    // out, which avoids dividing by nearly zero.
    float t = INFINITY;
    if (dir.x > 1e-6f) t = std::min(t, (1 - from.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, -from.x / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (1 - from.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, -from.y / dir.y);
    if (!std::isfinite(t)) t = 0;
    return from + dir * t;
}
}  // namespace

void ProgressTimer::drawRadial(Renderer& renderer, const AffineTransform& t, Color4B c) {
    const Vec2 centre = _midpoint;
    const float sweep = _percentage / 100.0f * kTwoPi;
    // Angles run from 12 o'clock in the direction of the sweep.
    const float side = _reverse ? -1.0f : 1.0f;
    auto direction = [&](float a) { return Vec2(side * std::sin(a), std::cos(a)); };
    auto angleOf = [&](Vec2 p) {
        // For a centre of (0.5, 0.5) without reverse, corner (1, 1) gives pi/4, while (0, 0) gives
        // -3pi/4 and is moved up to 5pi/4, so angles grow steadily along the sweep.
        float a = std::atan2(side * (p.x - centre.x), p.y - centre.y);
        return a < 0 ? a + kTwoPi : a;
    };

    // The fan: centre, the start on the border, the corners passed on the way, the end.
    std::array<Vec2, 7> fan;
    int n = 0;
    fan[n++] = centre;
    fan[n++] = exitPoint(centre, direction(0));
    std::array<std::pair<float, Vec2>, 4> corners;
    int cornerCount = 0;
    for (Vec2 k : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
        // A corner lying on the centre has no direction, so no angle can place it.
        if (k.distance(centre) < 1e-6f) continue;
        float a = angleOf(k);
        // A corner straight above the centre is the start point already.
        if (a > 1e-6f && a < sweep) corners[cornerCount++] = {a, k};
    }
    // Insertion sort by angle: at most four entries.
    for (int i = 1; i < cornerCount; ++i)
        for (int j = i; j > 0 && corners[j].first < corners[j - 1].first; --j) std::swap(corners[j], corners[j - 1]);
    for (int i = 0; i < cornerCount; ++i) fan[n++] = corners[i].second;
    fan[n++] = exitPoint(centre, direction(sweep));

    Size s = getContentSize();
    std::array<Vertex, 7> v;
    for (int i = 0; i < n; ++i) v[i] = {t.apply({fan[i].x * s.width, fan[i].y * s.height}), c, _sprite->uvAt(fan[i])};
    std::array<int, 15> idx;
    int m = 0;
    // At 50 percent round the middle the fan is the centre, (0.5, 1), (1, 1), (1, 0) and (0.5, 0):
    // five points, three triangles. With all four corners it is seven points and five triangles,
    // which fills idx.
    for (int i = 1; i + 1 < n; ++i) {
        idx[m++] = 0;
        idx[m++] = i;
        idx[m++] = i + 1;
    }
    renderer.drawTriangles(_sprite->getTexture().get(), v.data(), n, idx.data(), m);
}

void ProgressTimer::drawBar(Renderer& renderer, const AffineTransform& t, Color4B c) {
    const float f = _percentage / 100.0f;
    Vec2 mid = _reverse ? Vec2(1 - _midpoint.x, 1 - _midpoint.y) : _midpoint;
    // Each axis shows a share of the picture that follows the percentage by its change rate,
    // growing from the midpoint towards both ends in proportion.
    float shareX = (1 - _barChangeRate.x) + f * _barChangeRate.x;
    float shareY = (1 - _barChangeRate.y) + f * _barChangeRate.y;
    if (shareX <= 0 || shareY <= 0) return;
    // With midpoint (0, 0), change rate (1, 0) and 25 percent, the shares are 0.25 and 1, giving
    // (0, 0) to (0.25, 1). Reversed, the midpoint is (1, 1) and x runs from 0.75 to 1.
    Vec2 lo(mid.x * (1 - shareX), mid.y * (1 - shareY));
    Vec2 hi(mid.x + shareX * (1 - mid.x), mid.y + shareY * (1 - mid.y));

    Size s = getContentSize();
    const Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {t.apply({corners[i].x * s.width, corners[i].y * s.height}), c, _sprite->uvAt(corners[i])};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(_sprite->getTexture().get(), v, 4, idx, 6);
}

// ---- actions -----------------------------------------------------------------------------------

std::shared_ptr<ProgressFromTo> ProgressFromTo::create(float duration, float from, float to) {
    return std::shared_ptr<ProgressFromTo>(new ProgressFromTo(duration, from, to));
}

void ProgressFromTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(_target)) p->setPercentage(_from + (_to - _from) * t);
}

std::shared_ptr<ProgressTo> ProgressTo::create(float duration, float to) {
    return std::shared_ptr<ProgressTo>(new ProgressTo(duration, to));
}

void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    // The start value is read when the action starts, so it carries on from whatever the timer
    // shows then.
    if (auto* p = dynamic_cast<ProgressTimer*>(target)) _from = p->getPercentage();
}

}  // namespace eng
