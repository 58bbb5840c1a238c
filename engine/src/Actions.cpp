/*
 * Implements the concrete actions, which turn progress from 0 to 1 into a change on a node, and
 * the composites that run other actions. Simple actions read their start values in startWithTarget
 * and compute each frame from them in update(). Sequence, Spawn, Repeat and EaseAction start inner
 * actions with startInner and feed them progress through update(), while RepeatForever passes real
 * time through step(). An inner action may call code that removes the composite itself, so
 * composites test isCancelled() after running one and before going on.
 */
#include "eng/Actions.h"

#include <algorithm>
#include <cmath>

#include "eng/CallbackGuard.h"

namespace eng {

namespace {
// Tolerance for rounding in summed times, so an inner action that ends on a frame boundary is not
// held over to the next frame.
constexpr double kEndEpsilon = 1e-6;

float lerp(float a, float b, float t) { return a + (b - a) * t; }
// Rounds to nearest, so halfway from 0 to 255 is 127.5 and gives 128. The clamp keeps a result
// outside the byte range from wrapping.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(std::lround(std::clamp(lerp(a, b, t), 0.0f, 255.0f)));
}
// Cubic Bezier on one axis: a and d are the ends, b and c the control values. At t = 0.5 the
// weights are 1/8, 3/8, 3/8, 1/8, so 0, 0, 10, 10 gives 5.
float bezier(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}
}  // namespace

// ---- moves -------------------------------------------------------------------------------------

std::shared_ptr<MoveBy> MoveBy::create(float d, Vec2 delta) { return std::shared_ptr<MoveBy>(new MoveBy(d, delta)); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}

// Computed from the start position each time, so rounding does not build up over frames. It also
// means that position changes made by others during the move are overwritten. From (10, 0) with a
// delta of (100, 0), t = 0.25 gives (35, 0).
void MoveBy::update(float t) {
    if (_target) _target->setPosition(_start + _delta * t);
}

std::shared_ptr<MoveTo> MoveTo::create(float d, Vec2 p) { return std::shared_ptr<MoveTo>(new MoveTo(d, p)); }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs the _start just set by MoveBy. Worked out at every start, so a repeated MoveTo still
    // ends at _end wherever the node is by then.
    _delta = _end - _start;
}

// ---- scales ------------------------------------------------------------------------------------

std::shared_ptr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
    return std::shared_ptr<ScaleTo>(new ScaleTo(d, sx, sy));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (_target) _target->setScale(lerp(_startX, _endX, t), lerp(_startY, _endY, t));
}

std::shared_ptr<ScaleBy> ScaleBy::create(float d, float sx, float sy) {
    return std::shared_ptr<ScaleBy>(new ScaleBy(d, sx, sy));
}

// The factors apply to the scale at start: 2 scaled by 1.5 ends at 3, and running the action again
// goes to 4.5.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    _endX = _startX * _byX;
    _endY = _startY * _byY;
}

// ---- rotations ---------------------------------------------------------------------------------

std::shared_ptr<RotateTo> RotateTo::create(float d, float deg) {
    return std::shared_ptr<RotateTo>(new RotateTo(d, deg));
}

// Turns the short way round. From 350 to 10 the raw difference is -340, which becomes +20, so the
// node ends at 370, the same direction as 10. A difference of exactly 180 keeps its sign.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = std::fmod(target->getRotation(), 360.0f);
    _diff = std::fmod(_end - _start, 360.0f);
    if (_diff > 180) _diff -= 360;
    if (_diff < -180) _diff += 360;
}

void RotateTo::update(float t) {
    if (_target) _target->setRotation(t >= 1 ? _start + _diff : _start + _diff * t);
}

std::shared_ptr<RotateBy> RotateBy::create(float d, float deg) {
    return std::shared_ptr<RotateBy>(new RotateBy(d, deg));
}

// The angle is not reduced to one turn, so a delta of 720 spins twice.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}

void RotateBy::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

// ---- fades and tints ---------------------------------------------------------------------------

std::shared_ptr<FadeTo> FadeTo::create(float d, uint8_t o) { return std::shared_ptr<FadeTo>(new FadeTo(d, o)); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target) _target->setOpacity(lerpByte(_start, _end, t));
}

std::shared_ptr<FadeIn> FadeIn::create(float d) { return std::shared_ptr<FadeIn>(new FadeIn(d)); }
std::shared_ptr<FadeOut> FadeOut::create(float d) { return std::shared_ptr<FadeOut>(new FadeOut(d)); }

std::shared_ptr<TintTo> TintTo::create(float d, Color3B c) { return std::shared_ptr<TintTo>(new TintTo(d, c)); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getColor();
}

void TintTo::update(float t) {
    if (_target)
        _target->setColor(
            Color3B(lerpByte(_start.r, _end.r, t), lerpByte(_start.g, _end.g, t), lerpByte(_start.b, _end.b, t)));
}

std::shared_ptr<DelayTime> DelayTime::create(float d) { return std::shared_ptr<DelayTime>(new DelayTime(d)); }

// Relies on _elapsed, which only step() advances. A DelayTime inside a Sequence gets update()
// instead, so Sequence works out the wait from its own clock.
double DelayTime::secondsUntilChange() const { return std::max(0.0, static_cast<double>(_duration) - _elapsed); }

// ---- Bezier ------------------------------------------------------------------------------------

std::shared_ptr<BezierBy> BezierBy::create(float d, const BezierConfig& c) {
    return std::shared_ptr<BezierBy>(new BezierBy(d, c));
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
    // A working copy of offsets from the start. _config stays untouched so BezierTo can convert
    // its points afresh at each start.
    _relative = _config;
}

void BezierBy::update(float t) {
    if (!_target) return;
    Vec2 c1 = _relative.controlPoint1, c2 = _relative.controlPoint2, e = _relative.endPosition;
    float x = bezier(0, c1.x, c2.x, e.x, t);
    float y = bezier(0, c1.y, c2.y, e.y, t);
    _target->setPosition(_start + Vec2(x, y));
}

std::shared_ptr<BezierTo> BezierTo::create(float d, const BezierConfig& c) {
    return std::shared_ptr<BezierTo>(new BezierTo(d, c));
}

// Converts the configured positions to offsets from the node: starting at (100, 50) with an end of
// (300, 50), the relative end is (200, 0).
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    _relative.controlPoint1 = _config.controlPoint1 - _start;
    _relative.controlPoint2 = _config.controlPoint2 - _start;
    _relative.endPosition = _config.endPosition - _start;
}

// ---- card flip ---------------------------------------------------------------------------------

std::shared_ptr<CardFlip> CardFlip::create(float d, float a, float da) {
    return std::shared_ptr<CardFlip>(new CardFlip(d, a, da));
}

// Uses the cosine of the angle as flip scale: 0 to 90 degrees goes from 1 to 0, and past 90 it
// turns negative. The angles come from the action itself, not from the node's current state.
void CardFlip::update(float t) {
    if (!_target) return;
    float angle = _startAngle + _deltaAngle * t;
    float f = std::cos(degToRad(angle));
    // Land exactly on the flat or edge-on state at quarter turns.
    if (std::fabs(f) < 1e-6f) f = 0;
    if (std::fabs(f - 1) < 1e-6f) f = 1;
    if (std::fabs(f + 1) < 1e-6f) f = -1;
    _target->setFlipScale(f);
}

// ---- instants ----------------------------------------------------------------------------------

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return std::shared_ptr<CallFunc>(new CallFunc(std::move(fn)));
}

// The function may remove this action or its node while a composite is in the middle of its loop,
// which is why composites check for cancellation right after an inner update().
void CallFunc::update(float) {
    if (_fn) guardedCall([&] { _fn(); });
}

std::shared_ptr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    return std::shared_ptr<CallFuncN>(new CallFuncN(std::move(fn)));
}

void CallFuncN::update(float) {
    if (_fn && _target) guardedCall([&] { _fn(_target); });
}

std::shared_ptr<Show> Show::create() { return std::make_shared<Show>(); }
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

std::shared_ptr<Hide> Hide::create() { return std::make_shared<Hide>(); }
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

std::shared_ptr<Place> Place::create(Vec2 p) { return std::shared_ptr<Place>(new Place(p)); }
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

std::shared_ptr<RemoveSelf> RemoveSelf::create(bool c) { return std::shared_ptr<RemoveSelf>(new RemoveSelf(c)); }
// The node may lose its parent's handle here; the handle held by ActionManager::update() keeps it
// alive until its actions have returned.
void RemoveSelf::update(float) {
    if (_target) _target->removeFromParent(_cleanup);
}

// ---- Sequence ----------------------------------------------------------------------------------

Sequence::Sequence(std::vector<FiniteActionPtr> actions) : ActionInterval(0), _actions(std::move(actions)) {
    // Null entries are dropped first, so the loops below can use every element unchecked.
    _actions.erase(std::remove(_actions.begin(), _actions.end(), nullptr), _actions.end());
    double t = 0;
    for (auto& a : _actions) {
        // Start times are running sums: durations 1, 0.5 and 2 give starts 0, 1 and 1.5 and a
        // total of 3.5.
        _starts.push_back(t);
        t += a->getDuration();
    }
    _duration = static_cast<float>(t);
}

std::shared_ptr<Sequence> Sequence::create(std::vector<FiniteActionPtr> actions) {
    return std::shared_ptr<Sequence>(new Sequence(std::move(actions)));
}

// Inner actions hold running state such as target and start values, so each is cloned too; sharing
// them would mix up two running sequences.
ActionPtr Sequence::clone() const {
    std::vector<FiniteActionPtr> copies;
    for (auto& a : _actions) copies.push_back(std::static_pointer_cast<FiniteTimeAction>(a->clone()));
    return create(std::move(copies));
}

// No inner action starts here. Each starts when its turn comes in update(), so a second move
// begins where the first one left the node.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Only the current step can be running: earlier ones were stopped as they ended and later ones
    // have not started.
    if (_current < _actions.size() && _currentStarted) _actions[_current]->stop();
    ActionInterval::stop();
}

double Sequence::secondsUntilChange() const {
    if (_current >= _actions.size() || !_currentStarted) return 0;
    const FiniteTimeAction* a = _actions[_current].get();
    // Only a wait's own time is known here: the inner steps are driven by progress, not by time.
    if (!dynamic_cast<const DelayTime*>(a)) return 0;
    // With a 2 s wait that starts at 1 s, an elapsed time of 1.5 leaves 1 + 2 - 1.5 = 1.5 s.
    return std::max(0.0, _starts[_current] + a->getDuration() - _elapsed);
}

// One call may finish several steps, so a long frame skips none. With durations 1, 0.5 and 2, at
// 1.2 s the first step gets update(1) and is stopped, then the second starts and gets (1.2 - 1) /
// 0.5 = 0.4. Progress must not run backwards, as a finished step is not reopened.
void Sequence::update(float t) {
    double now = t >= 1 ? _duration : t * static_cast<double>(_duration);
    Node* target = _target;
    while (_current < _actions.size()) {
        FiniteTimeAction* a = _actions[_current].get();
        if (!_currentStarted) {
            startInner(a, this, target);
            _currentStarted = true;
        }
        double start = _starts[_current];
        double d = a->getDuration();
        // At t = 1 every remaining step is run to its end whatever rounding did to the times. A
        // step of no length, such as a CallFunc, ends as soon as it is reached.
        if (t >= 1 || now >= start + d - kEndEpsilon) {
            a->update(1);
            // The step removed this sequence. Going on would start further steps of a cancelled
            // action.
            if (isCancelled()) return;
            a->stop();
            ++_current;
            _currentStarted = false;
            continue;
        }
        a->update(d > 0 ? static_cast<float>((now - start) / d) : 1.0f);
        return;
    }
}

// ---- Spawn -------------------------------------------------------------------------------------

Spawn::Spawn(std::vector<FiniteActionPtr> actions) : ActionInterval(0), _actions(std::move(actions)) {
    _actions.erase(std::remove(_actions.begin(), _actions.end(), nullptr), _actions.end());
    float d = 0;
    // A spawn lasts as long as its longest inner action.
    for (auto& a : _actions) d = std::max(d, a->getDuration());
    _duration = d;
}

std::shared_ptr<Spawn> Spawn::create(std::vector<FiniteActionPtr> actions) {
    return std::shared_ptr<Spawn>(new Spawn(std::move(actions)));
}

ActionPtr Spawn::clone() const {
    std::vector<FiniteActionPtr> copies;
    for (auto& a : _actions) copies.push_back(std::static_pointer_cast<FiniteTimeAction>(a->clone()));
    return create(std::move(copies));
}

// All inner actions start together and read their start values before any of them has changed the
// node. The finished flags are sized and reset here, so stop() and update() need this call first.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _finishedInner.assign(_actions.size(), false);
    for (auto& a : _actions) startInner(a.get(), this, target);
}

void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i)
        if (!_finishedInner[i]) _actions[i]->stop();
    ActionInterval::stop();
}

// Each inner action runs on its own duration: with 1 s and 4 s, t = 0.5 means 2 s, so the first
// gets its final 1 and is stopped while the second gets 0.5.
void Spawn::update(float t) {
    double now = t * static_cast<double>(_duration);
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_finishedInner[i]) continue;
        FiniteTimeAction* a = _actions[i].get();
        double d = a->getDuration();
        // A zero duration always counts as ended here, so the division below never has a zero
        // divisor.
        bool ends = t >= 1 || now >= d - kEndEpsilon;
        a->update(ends ? 1.0f : static_cast<float>(now / d));
        if (isCancelled()) return;
        if (ends) {
            // Keeps later frames, and stop(), from touching an inner action that is already over.
            _finishedInner[i] = true;
            a->stop();
        }
    }
}

// ---- Repeat ------------------------------------------------------------------------------------

Repeat::Repeat(FiniteActionPtr a, unsigned times)
    : ActionInterval(a ? a->getDuration() * static_cast<float>(times) : 0), _inner(std::move(a)), _times(times) {}

std::shared_ptr<Repeat> Repeat::create(FiniteActionPtr a, unsigned times) {
    return std::shared_ptr<Repeat>(new Repeat(std::move(a), times));
}

ActionPtr Repeat::clone() const { return create(std::static_pointer_cast<FiniteTimeAction>(_inner->clone()), _times); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _count = 0;
    if (_inner && _times > 0) startInner(_inner.get(), this, target);
}

void Repeat::stop() {
    // After the last round the inner action has already been stopped by update().
    if (_inner && _count < _times) _inner->stop();
    ActionInterval::stop();
}

// Decided by completed rounds, not by time. With zero times it is done without the inner action
// ever starting.
bool Repeat::isDone() const { return _count >= _times; }

// Finishes every round the time has passed, then sets the progress of the current one. With a 2 s
// action three times, 4.5 s completes two rounds and gives the third (4.5 - 4) / 2 = 0.25. Inner
// actions of no length run all their rounds in a single update.
void Repeat::update(float t) {
    if (!_inner) {
        // Without an inner action no round could complete, so all are marked done to let isDone()
        // turn true.
        _count = _times;
        return;
    }
    double d = _inner->getDuration();
    double now = t * static_cast<double>(_duration);
    Node* target = _target;
    while (_count < _times) {
        double end = (_count + 1) * d;
        if (t >= 1 || now >= end - kEndEpsilon) {
            _inner->update(1);
            if (isCancelled()) return;
            _inner->stop();
            ++_count;
            // A fresh start reads the node again, so each round of a MoveBy continues from where
            // the last one ended.
            if (_count < _times) startInner(_inner.get(), this, target);
            continue;
        }
        _inner->update(d > 0 ? static_cast<float>((now - _count * d) / d) : 1.0f);
        return;
    }
}

// ---- RepeatForever -----------------------------------------------------------------------------

std::shared_ptr<RepeatForever> RepeatForever::create(std::shared_ptr<ActionInterval> a) {
    return std::shared_ptr<RepeatForever>(new RepeatForever(std::move(a)));
}

ActionPtr RepeatForever::clone() const { return create(std::static_pointer_cast<ActionInterval>(_inner->clone())); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (_inner) startInner(_inner.get(), this, target);
}

void RepeatForever::stop() {
    if (_inner) _inner->stop();
    Action::stop();
}

// Steps the inner action with real time, because its _elapsed is needed to find what is left over
// after a round. With a 1 s action and a 2.5 s frame, two rounds complete and the third is stepped
// by 0.5.
void RepeatForever::step(float dt) {
    if (!_inner) return;
    Node* target = _target;
    _inner->step(dt);
    double d = _inner->getDuration();
    // Kept out of the loop below: with a length of 0 the leftover would equal the whole step every
    // time and the loop would not end.
    if (d <= 0) {
        // A round of no length runs once a frame.
        if (!isCancelled() && _inner->isDone()) {
            _inner->stop();
            startInner(_inner.get(), this, target);
        }
        return;
    }
    // A long frame runs every round it covers, each to its end, then carries the rest over.
    while (!isCancelled() && _inner->isDone()) {
        // Read before the restart, which sets the elapsed time back to 0.
        double over = _inner->getElapsed() - d;
        _inner->stop();
        startInner(_inner.get(), this, target);
        // The leftover can be zero or slightly negative, as a round may end a hair early; there is
        // nothing to carry over then.
        if (over <= 1e-9) break;
        _inner->step(static_cast<float>(over));
    }
}

// ---- easing ------------------------------------------------------------------------------------

float easeValue(Ease ease, float t, float rate) {
    // The ends are fixed because some curves miss them: ExponentialIn would give about 0.001 at 0
    // and ExponentialOut about 0.999 at 1, leaving the target just short.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::SineIn: return 1 - std::cos(t * kPi / 2);
    case Ease::SineOut: return std::sin(t * kPi / 2);
    case Ease::SineInOut: return -0.5f * (std::cos(kPi * t) - 1);
    // Only the power curves use `rate`. With rate 2 at t = 0.5, In gives 0.25 (slow start) and Out
    // about 0.71 (fast start).
    case Ease::In: return std::pow(t, rate);
    case Ease::Out: return std::pow(t, 1 / rate);
    // Two mirrored halves that meet at 0.5: with rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
    // 0.875.
    case Ease::InOut: {
        float u = t * 2;
        if (u < 1) return 0.5f * std::pow(u, rate);
        return 1 - 0.5f * std::pow(2 - u, rate);
    }
    case Ease::ExponentialIn: return std::pow(2.0f, 10 * (t - 1));
    case Ease::ExponentialOut: return 1 - std::pow(2.0f, -10 * t);
    case Ease::ExponentialInOut:
        // Each half has its own exponential; at t = 0.5 both come to 0.5, so there is no jump.
        if (t < 0.5f) return 0.5f * std::pow(2.0f, 10 * (2 * t - 1));
        return 0.5f * (2 - std::pow(2.0f, -10 * (2 * t - 1)));
    }
    // Reached only by a value outside the enum, which is treated as linear.
    return t;
}

EaseAction::EaseAction(std::shared_ptr<ActionInterval> inner, Ease ease, float rate)
    : ActionInterval(inner ? inner->getDuration() : 0), _inner(std::move(inner)), _ease(ease), _rate(rate) {}

std::shared_ptr<EaseAction> EaseAction::create(std::shared_ptr<ActionInterval> inner, Ease ease, float rate) {
    return std::shared_ptr<EaseAction>(new EaseAction(std::move(inner), ease, rate));
}

ActionPtr EaseAction::clone() const {
    return create(std::static_pointer_cast<ActionInterval>(_inner->clone()), _ease, _rate);
}

void EaseAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_inner) startInner(_inner.get(), this, target);
}

void EaseAction::stop() {
    if (_inner) _inner->stop();
    ActionInterval::stop();
}

// Bends the progress and passes it to update(), leaving the duration unchanged. Around a Sequence
// or Repeat the curve therefore spans the whole run, so the inner steps take uneven real time.
void EaseAction::update(float t) {
    if (_inner) _inner->update(easeValue(_ease, t, _rate));
}

}  // namespace eng
