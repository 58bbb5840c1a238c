// The action library: moves, scales, turns, fades, tints, Bezier paths, the card flip, instant
// changes, composites and easing.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "eng/Action.h"

namespace eng {

using ActionPtr = std::shared_ptr<Action>;
using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;

// ---- interval actions ------------------------------------------------------------------------

class MoveBy : public ActionInterval {
public:
    static std::shared_ptr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Copies the settings and not _start, so the clone takes its starting point from the node it
    // is later run on.
    ActionPtr clone() const override { return create(_duration, _delta); }

protected:
    MoveBy(float d, Vec2 delta) : ActionInterval(d), _delta(delta) {}
    Vec2 _delta;
    Vec2 _start;
};

class MoveTo : public MoveBy {
public:
    // Takes the place to end at, not a distance; the distance depends on where the node stands
    // when the action starts.
    static std::shared_ptr<MoveTo> create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    // Must pass _end: the inherited clone() would return a MoveBy with a fixed delta, which ends
    // elsewhere on a node that starts from another place.
    ActionPtr clone() const override { return create(_duration, _end); }

private:
    // The delta is left at zero because no node is known yet. There is no update() here, so the
    // movement itself is MoveBy's.
    MoveTo(float d, Vec2 end) : MoveBy(d, {}), _end(end) {}
    Vec2 _end;
};

class ScaleTo : public ActionInterval {
public:
    static std::shared_ptr<ScaleTo> create(float duration, float s) { return create(duration, s, s); }
    static std::shared_ptr<ScaleTo> create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(_duration, _endX, _endY); }

protected:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), _endX(sx), _endY(sy) {}
    float _endX, _endY;
    // Placeholders until a run starts; the scale to blend from belongs to the node, not to the
    // settings.
    float _startX = 1, _startY = 1;
};

// Multiplies the starting scale.
class ScaleBy : public ScaleTo {
public:
    static std::shared_ptr<ScaleBy> create(float duration, float s) { return create(duration, s, s); }
    static std::shared_ptr<ScaleBy> create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    // Clones from the factors and not from _endX and _endY, so the copy multiplies the scale of
    // its own node. A factor of 2 ends at 3 on a node scaled 1.5, and at 2 on one scaled 1.
    ActionPtr clone() const override { return create(_duration, _byX, _byY); }

private:
    ScaleBy(float d, float sx, float sy) : ScaleTo(d, sx, sy), _byX(sx), _byY(sy) {}
    // The factors as given, kept apart from the end scale that ScaleTo works with.
    float _byX, _byY;
};

// Turns by the shorter way round (at most 180 degrees either way).
class RotateTo : public ActionInterval {
public:
    static std::shared_ptr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(_duration, _end); }

private:
    RotateTo(float d, float deg) : ActionInterval(d), _end(deg) {}
    float _end;
    // _diff is the signed turn from _start. From 350 to 10 degrees the shorter way is +20, not
    // -340.
    float _start = 0, _diff = 0;
};

class RotateBy : public ActionInterval {
public:
    static std::shared_ptr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // The delta is relative, so each run of a clone turns on from the angle its node has then.
    ActionPtr clone() const override { return create(_duration, _delta); }

private:
    RotateBy(float d, float deg) : ActionInterval(d), _delta(deg) {}
    float _delta;
    float _start = 0;
};

class FadeTo : public ActionInterval {
public:
    static std::shared_ptr<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(_duration, _end); }

protected:
    FadeTo(float d, uint8_t o) : ActionInterval(d), _end(o) {}
    uint8_t _end;
    // Opaque until a run starts. Opacities are whole steps from 0 to 255, the range of uint8_t.
    uint8_t _start = 255;
};

// From the current opacity to 255.
class FadeIn : public FadeTo {
public:
    static std::shared_ptr<FadeIn> create(float duration);
    // The end opacity is fixed by the constructor, so the duration is all a copy needs.
    ActionPtr clone() const override { return create(_duration); }

private:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

// From the current opacity to 0.
class FadeOut : public FadeTo {
public:
    static std::shared_ptr<FadeOut> create(float duration);
    // Overridden, as in FadeIn, so that the copy is a FadeOut and not a plain FadeTo.
    ActionPtr clone() const override { return create(_duration); }

private:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class TintTo : public ActionInterval {
public:
    static std::shared_ptr<TintTo> create(float duration, Color3B color);
    static std::shared_ptr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b) {
        // Packs the three channels into a Color3B and hands over to the overload above.
        return create(duration, Color3B(r, g, b));
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(_duration, _end); }

private:
    TintTo(float d, Color3B c) : ActionInterval(d), _end(c) {}
    Color3B _end;
    Color3B _start;
};

class DelayTime : public ActionInterval {
public:
    static std::shared_ptr<DelayTime> create(float duration);
    // Progress changes nothing on the node; the wait comes from the time that ActionInterval
    // counts.
    void update(float) override {}
    ActionPtr clone() const override { return create(_duration); }
    // Without this override the base answer of 0 would say that the node may change with every
    // step, and the frame loop could not sleep through the wait.
    double secondsUntilChange() const override;

private:
    explicit DelayTime(float d) : ActionInterval(d) {}
};

// A cubic Bezier path: from the start through the pull of two control points to the end.
struct BezierConfig {
    // The same three points are read in two ways: as offsets from the start by BezierBy, as
    // positions in the parent's space by BezierTo.
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// Control points and end relative to the starting position.
class BezierBy : public ActionInterval {
public:
    static std::shared_ptr<BezierBy> create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionPtr clone() const override { return create(_duration, _config); }

protected:
    BezierBy(float d, const BezierConfig& c) : ActionInterval(d), _config(c) {}
    // The points as given, which clone() passes on; they must stay unconverted for a BezierTo, or
    // its copies would take offsets for positions.
    BezierConfig _config;
    // The points as offsets from _start. For a BezierTo that starts at (100, 0) and ends at (150,
    // 0), the end offset is (50, 0).
    BezierConfig _relative;
    Vec2 _start;
};

// Control points and end in the parent's space.
class BezierTo : public BezierBy {
public:
    static std::shared_ptr<BezierTo> create(float duration, const BezierConfig& config);
    // The only step that differs from BezierBy: the path is then followed by the inherited
    // update().
    void startWithTarget(Node* target) override;
    ActionPtr clone() const override { return create(_duration, _config); }

private:
    BezierTo(float d, const BezierConfig& c) : BezierBy(d, c) {}
};

// A card turning about its vertical axis, from `startAngle` through `deltaAngle` degrees: the
// node's flip scale follows cos(angle), so 0 to 90 turns the face away and 270 to 360 turns a
// new face in.
class CardFlip : public ActionInterval {
public:
    // The third argument is a turn, not an end angle. A whole flip is (0, 90) on the old face,
    // then (270, 90) on the new one: cos goes from 1 to 0, then from 0 back to 1. Halfway through
    // the first part the angle is 45 and the scale about 0.71.
    static std::shared_ptr<CardFlip> create(float duration, float startAngle, float deltaAngle);
    void update(float t) override;
    ActionPtr clone() const override { return create(_duration, _startAngle, _deltaAngle); }

private:
    CardFlip(float d, float a, float da) : ActionInterval(d), _startAngle(a), _deltaAngle(da) {}
    float _startAngle, _deltaAngle;
};

// ---- instant actions -------------------------------------------------------------------------

class CallFunc : public ActionInstant {
public:
    static std::shared_ptr<CallFunc> create(std::function<void()> fn);
    void update(float t) override;
    // Copies the function object, so values captured by copy are duplicated while captured
    // pointers and references still lead to the same objects.
    ActionPtr clone() const override { return create(_fn); }

private:
    explicit CallFunc(std::function<void()> fn) : _fn(std::move(fn)) {}
    std::function<void()> _fn;
};

// Calls with the node it runs on.
class CallFuncN : public ActionInstant {
public:
    // The node comes as an argument, so one function can serve clones on different nodes without
    // capturing any of them.
    static std::shared_ptr<CallFuncN> create(std::function<void(Node*)> fn);
    void update(float t) override;
    ActionPtr clone() const override { return create(_fn); }

private:
    explicit CallFuncN(std::function<void(Node*)> fn) : _fn(std::move(fn)) {}
    std::function<void(Node*)> _fn;
};

class Show : public ActionInstant {
public:
    static std::shared_ptr<Show> create();
    void update(float t) override;
    // There are no settings to copy, but a new object is still needed: each action keeps its own
    // target and its own done flag.
    ActionPtr clone() const override { return create(); }
};

class Hide : public ActionInstant {
public:
    static std::shared_ptr<Hide> create();
    void update(float t) override;
    ActionPtr clone() const override { return create(); }
};

class Place : public ActionInstant {
public:
    static std::shared_ptr<Place> create(Vec2 position);
    void update(float t) override;
    ActionPtr clone() const override { return create(_position); }

private:
    explicit Place(Vec2 p) : _position(p) {}
    Vec2 _position;
};

// Takes the node off its parent (with clean-up unless told otherwise).
class RemoveSelf : public ActionInstant {
public:
    static std::shared_ptr<RemoveSelf> create(bool cleanup = true);
    void update(float t) override;
    // Passes the flag on; leaving it out would turn a copy made without clean-up into one with it.
    ActionPtr clone() const override { return create(_cleanup); }

private:
    explicit RemoveSelf(bool c) : _cleanup(c) {}
    bool _cleanup;
};

// ---- composites ------------------------------------------------------------------------------

// One after the other; a frame that passes several of them runs each to its end in order.
class Sequence : public ActionInterval {
public:
    static std::shared_ptr<Sequence> create(std::vector<FiniteActionPtr> actions);
    template <class... A>
    static std::shared_ptr<Sequence> create(std::shared_ptr<A>... actions) {
        // Lets actions of different types be listed directly. RepeatForever does not derive from
        // FiniteTimeAction and fails to compile here. A plain ActionPtr, such as clone() returns,
        // does compile but is cast without a run-time check, so it must really hold a finite
        // action.
        return create(std::vector<FiniteActionPtr>{std::static_pointer_cast<FiniteTimeAction>(actions)...});
    }
    void startWithTarget(Node* target) override;
    // The manager holds the sequence and not its steps, so ending a step that is under way falls
    // to this override.
    void stop() override;
    void update(float t) override;
    ActionPtr clone() const override;
    // The rest of a wait that is the current step.
    double secondsUntilChange() const override;

private:
    explicit Sequence(std::vector<FiniteActionPtr> actions);
    // Inner actions must not be shared with another composite or run on their own as well: each
    // has one _target and one _owner, and a second start would overwrite the first. Use clone()
    // for another use.
    std::vector<FiniteActionPtr> _actions;
    // Where each step begins within the whole, in the order of _actions.
    std::vector<double> _starts;
    size_t _current = 0;
    // Kept beside _current because the index alone cannot tell whether that step has been started
    // yet. A step reads its starting values when it starts, so a MoveTo in second place has to
    // start after the first step is through.
    bool _currentStarted = false;
};

// All at once; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static std::shared_ptr<Spawn> create(std::vector<FiniteActionPtr> actions);
    template <class... A>
    static std::shared_ptr<Spawn> create(std::shared_ptr<A>... actions) {
        // The casts follow the same rule as in Sequence: each argument must really be a finite
        // action.
        return create(std::vector<FiniteActionPtr>{std::static_pointer_cast<FiniteTimeAction>(actions)...});
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    // Inner actions get their share of the common time. With lengths of 1 s and 3 s, the first is
    // at its end when t reaches 1/3, and the second runs on to t = 1.
    void update(float t) override;
    // There is no secondsUntilChange() override in this class, so even a spawn made only of waits
    // reports 0 and is treated as changing with every step.
    ActionPtr clone() const override;

private:
    explicit Spawn(std::vector<FiniteActionPtr> actions);
    std::vector<FiniteActionPtr> _actions;
    // One flag for each entry of _actions, as shorter actions end before the spawn does.
    std::vector<bool> _finishedInner;
};

class Repeat : public ActionInterval {
public:
    // Takes any finite action, instants included, unlike RepeatForever, which needs an interval
    // action.
    static std::shared_ptr<Repeat> create(FiniteActionPtr action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    // Progress covers all rounds together: with 4 rounds, t = 0.6 stands at 2.4 rounds, which is
    // two complete and the third 0.4 through.
    void update(float t) override;
    // Replaces the time-based test of ActionInterval, as the end here also depends on the number
    // of rounds.
    bool isDone() const override;
    ActionPtr clone() const override;

private:
    Repeat(FiniteActionPtr a, unsigned times);
    FiniteActionPtr _inner;
    unsigned _times;
    // Belongs to the current run and not to the settings, unlike _times.
    unsigned _count = 0;
};

// Derives from Action directly because it has no duration. It therefore cannot be a step of
// Sequence, Spawn or Repeat, nor be eased, and it goes on until it is stopped or removed.
class RepeatForever : public Action {
public:
    static std::shared_ptr<RepeatForever> create(std::shared_ptr<ActionInterval> action);
    void startWithTarget(Node* target) override;
    void stop() override;
    // Works from dt and not from a progress value, since a run without an end has no total to
    // divide by.
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionPtr clone() const override;
    // Passes on the inner answer, so a looping sequence lets the frame loop sleep while its
    // current step is a wait. With no inner action nothing can ever change, hence kNever.
    double secondsUntilChange() const override { return _inner ? _inner->secondsUntilChange() : FrameWait::kNever; }

private:
    explicit RepeatForever(std::shared_ptr<ActionInterval> a) : _inner(std::move(a)) {}
    std::shared_ptr<ActionInterval> _inner;
};

// ---- easing ----------------------------------------------------------------------------------

enum class Ease {
    Linear,
    SineIn,
    SineOut,
    SineInOut,
    // With rate 2, t = 0.5 gives 0.25: a slow start that speeds up.
    In,   // t^rate
    // With rate 2, t = 0.5 gives about 0.71: a quick start that slows down.
    Out,  // t^(1/rate)
    InOut,
    ExponentialIn,
    ExponentialOut,
    ExponentialInOut,
};

// The eased progress for progress t in [0, 1]; every curve starts at 0 and ends at 1.
float easeValue(Ease ease, float t, float rate = 2.0f);

// Runs an interval action with its progress reshaped by an easing curve.
class EaseAction : public ActionInterval {
public:
    // A whole Sequence or Spawn can be eased as one, since both are interval actions; an instant
    // cannot. The rate has a meaning only for the curves built on a power of t.
    static std::shared_ptr<EaseAction> create(std::shared_ptr<ActionInterval> inner, Ease ease, float rate = 2.0f);
    void startWithTarget(Node* target) override;
    void stop() override;
    // Only the progress is reshaped. As the curves begin at 0 and end at 1, the inner action still
    // starts and finishes where it would without easing.
    void update(float t) override;
    ActionPtr clone() const override;
    // Hands out the action that is in use, not a copy, so changes to it affect this run.
    std::shared_ptr<ActionInterval> getInner() const { return _inner; }

private:
    EaseAction(std::shared_ptr<ActionInterval> inner, Ease ease, float rate);
    std::shared_ptr<ActionInterval> _inner;
    Ease _ease;
    float _rate;
};

// These helpers wrap an action as it is built, as in EaseSineOut(MoveTo::create(0.3f, position)).
// The argument is taken by value and moved on; the caller should run the returned action and not
// the inner one. Without a rate, create() uses its default of 2.
inline std::shared_ptr<EaseAction> EaseSineIn(std::shared_ptr<ActionInterval> a) {
    return EaseAction::create(std::move(a), Ease::SineIn);
}
inline std::shared_ptr<EaseAction> EaseSineOut(std::shared_ptr<ActionInterval> a) {
    return EaseAction::create(std::move(a), Ease::SineOut);
}
inline std::shared_ptr<EaseAction> EaseSineInOut(std::shared_ptr<ActionInterval> a) {
    return EaseAction::create(std::move(a), Ease::SineInOut);
}
// The power curves ask for the rate outright: 1 would leave progress unchanged, and larger values
// bend the curve more.
inline std::shared_ptr<EaseAction> EaseIn(std::shared_ptr<ActionInterval> a, float rate) {
    return EaseAction::create(std::move(a), Ease::In, rate);
}
inline std::shared_ptr<EaseAction> EaseOut(std::shared_ptr<ActionInterval> a, float rate) {
    return EaseAction::create(std::move(a), Ease::Out, rate);
}
inline std::shared_ptr<EaseAction> EaseInOut(std::shared_ptr<ActionInterval> a, float rate) {
    return EaseAction::create(std::move(a), Ease::InOut, rate);
}
inline std::shared_ptr<EaseAction> EaseExponentialIn(std::shared_ptr<ActionInterval> a) {
    return EaseAction::create(std::move(a), Ease::ExponentialIn);
}
// Takes no rate, like the sine helpers, because the curve is chosen by the Ease value alone.
inline std::shared_ptr<EaseAction> EaseExponentialOut(std::shared_ptr<ActionInterval> a) {
    return EaseAction::create(std::move(a), Ease::ExponentialOut);
}
inline std::shared_ptr<EaseAction> EaseExponentialInOut(std::shared_ptr<ActionInterval> a) {
    return EaseAction::create(std::move(a), Ease::ExponentialInOut);
}

}  // namespace eng
