// Shows part of a sprite's picture by a percentage: a sweep round a centre (timers, countdowns)
// or a growing bar. The sprite is not a child; the timer draws its picture in its own place,
// with the timer's colour and opacity multiplied by the sprite's own.
#pragma once

#include <memory>

#include "eng/Action.h"
#include "eng/Node.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type {
        // Swept clockwise from 12 o'clock round the midpoint.
        Radial,
        // A rectangle growing from the midpoint along the axes of the bar change rate.
        Bar,
    };

    static std::shared_ptr<ProgressTimer> create(std::shared_ptr<Sprite> sprite);

    void setSprite(std::shared_ptr<Sprite> sprite);
    const std::shared_ptr<Sprite>& getSprite() const { return _sprite; }

    void setType(Type t) {
        if (t != _type) Redraw::mark();
        _type = t;
    }
    Type getType() const { return _type; }

    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }

    // Radial: counter-clockwise. Bar: grows from the other end (the midpoint mirrored).
    void setReverseDirection(bool reverse) {
        if (reverse != _reverse) Redraw::mark();
        _reverse = reverse;
    }
    bool isReverseDirection() const { return _reverse; }

    // As fractions of the content size (0..1, y up). Radial: the centre of the sweep. Bar: where
    // the bar grows from; (0, 0.5) with rate (1, 0) fills from left to right.
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return _midpoint; }
    // Bar: how much each axis follows the percentage (0: always full, 1: fully); clamped to 0..1.
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return _barChangeRate; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) override;

protected:
    ProgressTimer();

private:
    void drawRadial(Renderer& renderer, const AffineTransform& t, Color4B c);
    void drawBar(Renderer& renderer, const AffineTransform& t, Color4B c);

    std::shared_ptr<Sprite> _sprite;
    Type _type = Type::Radial;
    float _percentage = 0;
    bool _reverse = false;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1, 1};
};

// Moves a ProgressTimer's percentage from one value to another.
class ProgressFromTo : public ActionInterval {
public:
    static std::shared_ptr<ProgressFromTo> create(float duration, float fromPercentage, float toPercentage);
    void update(float t) override;
    std::shared_ptr<Action> clone() const override { return create(_duration, _from, _to); }

protected:
    ProgressFromTo(float d, float from, float to) : ActionInterval(d), _from(from), _to(to) {}
    float _from, _to;
};

// From the timer's percentage when the action starts.
class ProgressTo : public ProgressFromTo {
public:
    static std::shared_ptr<ProgressTo> create(float duration, float toPercentage);
    void startWithTarget(Node* target) override;
    std::shared_ptr<Action> clone() const override { return create(_duration, _to); }

private:
    ProgressTo(float d, float to) : ProgressFromTo(d, 0, to) {}
};

}  // namespace eng
