/*
 * Slides an inner container beneath a clipping view in response to touches, flings and
 * programmatic scrolls. Children added to the view go into the container, whose in-range position
 * runs from view size minus container size (top and right edges showing) up to zero (bottom and
 * left). Touches go through pressFrom, moveFrom and releaseFrom; a release may start a bounce or a
 * fling, which onFrame then advances. Scrolling goes through moveContainerTo, which raises the
 * listener events. One session flag spans drag, fling and bounce, so a listener sees them as a
 * single scroll.
 */
#include "eng/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "eng/Actions.h"
#include "eng/Director.h"

namespace eng::ui {

namespace {

// Slack for the edge tests, so a float rounding error next to an edge neither hides an arrival nor
// reports it twice.
constexpr float kEdgeEpsilon = 1e-3f;
// Only the finger's last moves count towards a fling; an older pause means no fling.
constexpr double kVelocityWindow = 0.1;
// A coasting fling loses speed exponentially with this time constant...
constexpr float kInertiaTau = 0.35f;
// ...and much faster once it has run past an edge with bounce on.
constexpr float kOvershootTau = 0.05f;
// A release at or below this speed ends the scroll instead of coasting.
constexpr float kMinFlingSpeed = 50.0f;
constexpr float kStopSpeed = 10.0f;

// Strong ease-out: fast start, gentle arrival.
float attenuate(float t) { return 1 - easeValue(Ease::In, 1 - t, 3.0f); }

// Drag resistance past an edge: half speed at the edge, falling to nothing a view's extent out.
float resistance(float overshoot, float extent) {
    // A view without extent gives no travel past its edges, and the division below is avoided.
    // With extent 200, an overshoot of 50 gives 0.5 * (1 - 0.25) = 0.375 of the finger's speed.
    if (extent <= 0) return 0;
    return 0.5f * std::max(0.0f, 1 - overshoot / extent);
}

// One axis of a drag step with resistance: at full rate inside [lo, hi], slowed outside it.
float dragAxis(float p, float d, float lo, float hi, float extent) {
    // From inside the range, the part of the move up to the edge is applied in full and the rest
    // goes on to the slowed loop. With p = -5, d = 15 and hi = 0, five units reach the edge and d
    // = 10 remains to be resisted.
    if (p >= lo && p <= hi) {
        float q = p + d;
        if (q >= lo && q <= hi) return q;
        float edge = q < lo ? lo : hi;
        d = q - edge;
        p = edge;
    }
    // Small slices make the result nearly independent of how the finger's path is cut up.
    const float kSlice = 2.0f;
    // At least one slice, so the division that follows is valid. A remainder of 10 makes 5 slices
    // of 2.
    int n = std::max(1, static_cast<int>(std::ceil(std::fabs(d) / kSlice)));
    float step = d / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        // Resistance is taken afresh from the overshoot at the start of the slice. With extent
        // 100, the first slice of 2 moves 1.0, the next 2 * 0.495 = 0.99, and so on.
        float over = p < lo ? lo - p : (p > hi ? p - hi : 0);
        float q = p + step * resistance(over, extent);
        // Back inside, the rest of the move is at full rate again.
        if ((p < lo && q > lo) || (p > hi && q < hi)) return (p < lo ? lo : hi) + step * static_cast<float>(n - i - 1);
        p = q;
    }
    return p;
}

}  // namespace

// Shared ownership matters here: fireEvent and onFrame use weak_from_this to keep the view alive
// while listeners run.
std::shared_ptr<ScrollView> ScrollView::create() { return std::shared_ptr<ScrollView>(new ScrollView()); }

// The container exists from construction on, so the forwarding and geometry methods can use _inner
// at once. Its anchor at (0, 0) makes its position the lower left corner, which the bounds
// arithmetic relies on.
ScrollView::ScrollView() {
    setWidgetKind("ScrollView");
    setClippingEnabled(true);
    setTouchEnabled(true);
    _inner = Widget::create();
    _inner->setAnchorPoint({0, 0});
    // Qualified: our own addChild would put the container inside itself.
    Node::addChild(_inner, 0);
}

ScrollView::~ScrollView() = default;

std::shared_ptr<Widget> ScrollView::createCloneInstance() const { return create(); }

void ScrollView::addChild(const std::shared_ptr<Node>& child, int localZOrder) { _inner->addChild(child, localZOrder); }

// ---- geometry ----------------------------------------------------------------------------------

void ScrollView::setContentSize(Size s) {
    // The old view size and container position must be read before the resize, as both are needed
    // to work out how far the content's top sits above the view's top.
    Size oldView = getContentSize();
    Vec2 p = _inner->getPosition();
    float topOffset = p.y + _inner->getContentSize().height - oldView.height;
    Widget::setContentSize(s);
    // The container is at least as large as the view. It is derived from the requested size, not
    // the current one, so a container stretched by a large view shrinks again along with it.
    Size inner{std::max(_innerRequested.width, s.width), std::max(_innerRequested.height, s.height)};
    _inner->setContentSize(inner);
    // Restores the same top offset in the new view. With a container 300 high at y = -200 in a
    // view of 100, the offset is 0; growing the view to 150 gives 0 + 150 - 300 = -150, still at
    // the top.
    moveContainerTo(clampToBounds({p.x, topOffset + s.height - inner.height}), false);
}

void ScrollView::setDirection(Direction d) { _direction = d; }

void ScrollView::setInnerContainerSize(Size s) {
    // The unstretched request is kept for later view resizes. Growing a container from 300 to 500
    // high at y = -200 moves it to -400, so the extra room appears below what is showing.
    _innerRequested = s;
    Size view = getContentSize();
    Size inner{std::max(s.width, view.width), std::max(s.height, view.height)};
    Size old = _inner->getContentSize();
    Vec2 p = _inner->getPosition();
    _inner->setContentSize(inner);
    // Keep the content's top edge where it was in the view.
    moveContainerTo(clampToBounds({p.x, p.y + old.height - inner.height}), false);
}

Size ScrollView::getInnerContainerSize() const { return _inner->getContentSize(); }

// The position is taken as given, without clamping, and a running motion is not stopped: a timed
// scroll overwrites it on its next frame.
void ScrollView::setInnerContainerPosition(Vec2 p) { moveContainerTo(p, false); }

Vec2 ScrollView::getInnerContainerPosition() const { return _inner->getPosition(); }

// Capping at zero keeps the lower bound from passing the upper one, which std::clamp requires. A
// view of 100 and a container of 300 give -200; when the content just fills the view, both bounds
// are 0.
Vec2 ScrollView::getMinContainerPosition() const {
    Size v = getContentSize(), in = _inner->getContentSize();
    return {std::min(0.0f, v.width - in.width), std::min(0.0f, v.height - in.height)};
}

Vec2 ScrollView::getMaxContainerPosition() const { return {0, 0}; }

Vec2 ScrollView::clampToBounds(Vec2 p) const {
    Vec2 lo = getMinContainerPosition(), hi = getMaxContainerPosition();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

bool ScrollView::axisAllowed(bool vertical) const {
    if (_direction == Direction::Both) return true;
    return vertical ? _direction == Direction::Vertical : _direction == Direction::Horizontal;
}

// Travel across a locked axis does not count, so a sideways swipe on a vertical view does not
// build up towards a drag. With no direction the result is 0 however far the finger goes.
float ScrollView::distanceAlongDirection(Vec2 d) const {
    switch (_direction) {
    case Direction::None: return 0;
    case Direction::Vertical: return std::fabs(d.y);
    case Direction::Horizontal: return std::fabs(d.x);
    case Direction::Both: return d.length();
    }
    return 0;
}

// ---- moving and events -------------------------------------------------------------------------

void ScrollView::fireEvent(ScrollViewEventType type) {
    if (!_eventCallback) return;
    // Holds the view through the callback, which may release the last outside reference to it.
    auto keep = weak_from_this().lock();
    auto cb = _eventCallback;  // the callback may replace itself
    cb(this, type);
}

// An unchanged position raises nothing. Otherwise the order is Scrolling (when asked for), edge
// events, then ContainerMoved, and listeners already see the new position in all of them.
void ScrollView::moveContainerTo(Vec2 p, bool scrolling) {
    Vec2 from = _inner->getPosition();
    if (p == from) return;
    _inner->setPosition(p);
    if (scrolling) fireEvent(ScrollViewEventType::Scrolling);
    fireEdgeEvents(from, p);
    fireEvent(ScrollViewEventType::ContainerMoved);
}

// Compares both ends of the step, so staying at an edge or moving further out does not repeat the
// event. With lo.y = -200, a step from -190 to -205 reports the top, and the next one from -205 to
// -210 does not.
void ScrollView::fireEdgeEvents(Vec2 from, Vec2 to) {
    Vec2 lo = getMinContainerPosition(), hi = getMaxContainerPosition();
    // An edge counts as reached when the content arrives at it from inside.
    if (from.y > lo.y + kEdgeEpsilon && to.y <= lo.y + kEdgeEpsilon) fireEvent(ScrollViewEventType::ScrollToTop);
    if (from.y < hi.y - kEdgeEpsilon && to.y >= hi.y - kEdgeEpsilon) fireEvent(ScrollViewEventType::ScrollToBottom);
    if (from.x < hi.x - kEdgeEpsilon && to.x >= hi.x - kEdgeEpsilon) fireEvent(ScrollViewEventType::ScrollToLeft);
    if (from.x > lo.x + kEdgeEpsilon && to.x <= lo.x + kEdgeEpsilon) fireEvent(ScrollViewEventType::ScrollToRight);
}

// A no-op within a running session, so a new timed scroll or a drag does not report a second
// start.
void ScrollView::beginSession() {
    if (_session) return;
    _session = true;
    fireEvent(ScrollViewEventType::ScrollingBegan);
}

// Called wherever a drag or motion may have finished. The session stays open while either is still
// active, which is why callers clear _dragging or _motion first.
void ScrollView::endSessionIfIdle() {
    if (!_session || _dragging || _motion != Motion::None) return;
    _session = false;
    fireEvent(ScrollViewEventType::ScrollingEnded);
}

// Holds the update slot just while something moves. Changing from one motion to another keeps the
// installed callback, since onFrame picks the branch from _motion.
void ScrollView::setMotion(Motion m) {
    _motion = m;
    if (m == Motion::None) {
        if (hasUpdateCallback()) setUpdateCallback(nullptr);
    } else if (!hasUpdateCallback()) {
        // The slot belongs to this node and dies with it, so a raw capture is safe.
        setUpdateCallback([this](float dt) { onFrame(dt); });
    }
}

// Leaves the content where it is, even past an edge, as no bounce is started here.
void ScrollView::stopAutoScroll() {
    if (_motion == Motion::None) return;
    setMotion(Motion::None);
    endSessionIfIdle();
}

void ScrollView::cleanup() {
    // Cleanup drops the update slot; forget the motion it was driving.
    _motion = Motion::None;
    // The session is dropped silently: no ScrollingEnded event is raised during cleanup.
    _session = false;
    _tracking = _dragging = false;
    Widget::cleanup();
}

// Replaces whatever motion was running without closing its session first, so a fling that turns
// into a bounce stays one scroll for listeners. A target already reached just closes the session
// if nothing else holds it open.
void ScrollView::startTimedScroll(Vec2 target, float time, bool attenuated) {
    setMotion(Motion::None);
    if (_inner->getPosition() == target) {
        endSessionIfIdle();
        return;
    }
    beginSession();
    // Zero or negative time moves at once, still with Scrolling events, and avoids dividing by the
    // duration in onFrame.
    if (time <= 0) {
        moveContainerTo(target, true);
        endSessionIfIdle();
        return;
    }
    // Read after beginSession, because a listener told of the start may have moved the container.
    _motionFrom = _inner->getPosition();
    _motionTo = target;
    _motionElapsed = 0;
    _motionDuration = time;
    _motionEased = attenuated;
    setMotion(Motion::Timed);
}

// Returns true when a return scroll was needed, in which case that scroll takes over closing the
// session; on false the caller must do it. With hi.y = 0 and the content at y = 30, it reports
// BounceBottom and scrolls to 0. A corner overshoot reports two edges.
bool ScrollView::startBounceBackIfNeeded() {
    Vec2 p = _inner->getPosition();
    Vec2 target = clampToBounds(p);
    if (target == p) return false;
    Vec2 lo = getMinContainerPosition(), hi = getMaxContainerPosition();
    if (p.y < lo.y) fireEvent(ScrollViewEventType::BounceTop);
    if (p.y > hi.y) fireEvent(ScrollViewEventType::BounceBottom);
    if (p.x > hi.x) fireEvent(ScrollViewEventType::BounceLeft);
    if (p.x < lo.x) fireEvent(ScrollViewEventType::BounceRight);
    startTimedScroll(target, kBounceBackDuration, true);
    return true;
}

void ScrollView::onFrame(float dt) {
    auto keep = weak_from_this().lock();  // listeners may drop the view
    if (_motion == Motion::Timed) {
        _motionElapsed += dt;
        // Frame steps summed in float land a hair either side of the duration.
        bool done = _motionElapsed >= _motionDuration - 1e-6;
        float t = done ? 1.0f : static_cast<float>(_motionElapsed / _motionDuration);
        float e = _motionEased ? attenuate(t) : t;
        // The last step lands on the stored target itself, so no rounding error from the
        // interpolation remains. A linear scroll from -200 to 0 is at -150 after a quarter of its
        // duration.
        Vec2 p = done ? _motionTo : _motionFrom + (_motionTo - _motionFrom) * e;
        moveContainerTo(p, true);
        if (done && _motion == Motion::Timed) {
            setMotion(Motion::None);
            endSessionIfIdle();
        }
    } else if (_motion == Motion::Inertia) {
        stepInertia(dt);
    }
}

void ScrollView::stepInertia(float dt) {
    Vec2 p = _inner->getPosition();
    Vec2 lo = getMinContainerPosition(), hi = getMaxContainerPosition();
    Vec2 next = p;
    // Exact integration of the exponential slow-down, so the frame rate does not matter.
    auto advanceAxis = [&](float& v, float pos, float l, float h) {
        // Whether the faster slow-down applies is decided from the position at the start of the
        // step, for this axis alone.
        bool out = pos < l || pos > h;
        float tau = out && _bounceEnabled ? kOvershootTau : kInertiaTau;
        float k = std::exp(-dt / tau);
        // At speed 1000 with a time constant of 0.35, a step of 0.35 gives k = 0.368: the content
        // moves 1000 * 0.35 * 0.632, about 221, and leaves with speed 368.
        float np = pos + v * tau * (1 - k);
        v *= k;
        return np;
    };
    next.x = advanceAxis(_velocity.x, p.x, lo.x, hi.x);
    next.y = advanceAxis(_velocity.y, p.y, lo.y, hi.y);
    // Without bounce the content stops dead at the edge. Clearing the speed of the axis that hit
    // lets the other one coast on, and lets the fling end once that one is slow too.
    if (!_bounceEnabled) {
        Vec2 c = clampToBounds(next);
        if (c.x != next.x) _velocity.x = 0;
        if (c.y != next.y) _velocity.y = 0;
        next = c;
    }
    moveContainerTo(next, true);
    if (_motion != Motion::Inertia) return;  // a listener stopped or replaced it
    if (std::fabs(_velocity.x) < kStopSpeed && std::fabs(_velocity.y) < kStopSpeed) {
        setMotion(Motion::None);
        // A fling that ran out past an edge goes straight into the bounce, which keeps the session
        // open.
        if (!startBounceBackIfNeeded()) endSessionIfIdle();
    }
}

// Takes a delta in the view's own space. A locked axis keeps its position; with bounce on, travel
// past an edge is resisted, otherwise it is clamped.
void ScrollView::dragBy(Vec2 delta) {
    Vec2 p = _inner->getPosition();
    Vec2 lo = getMinContainerPosition(), hi = getMaxContainerPosition();
    Size v = getContentSize();
    Vec2 next = p;
    if (axisAllowed(false) && delta.x != 0) {
        next.x = _bounceEnabled ? dragAxis(p.x, delta.x, lo.x, hi.x, v.width) : std::clamp(p.x + delta.x, lo.x, hi.x);
    }
    if (axisAllowed(true) && delta.y != 0) {
        next.y = _bounceEnabled ? dragAxis(p.y, delta.y, lo.y, hi.y, v.height) : std::clamp(p.y + delta.y, lo.y, hi.y);
    }
    moveContainerTo(next, true);
}

// ---- timed scrolls and jumps ------------------------------------------------------------------

void ScrollView::scrollToBottom(float time, bool attenuated) {
    layoutIfNeeded();
    // Clamping the other axis as well makes the target lie in range, so a scroll started from an
    // overshoot also brings that axis back.
    Vec2 p = clampToBounds(_inner->getPosition());
    startTimedScroll({p.x, getMaxContainerPosition().y}, time, attenuated);
}

void ScrollView::scrollToTop(float time, bool attenuated) {
    layoutIfNeeded();
    Vec2 p = clampToBounds(_inner->getPosition());
    // The top is the lowest y: the container has to slide down until its upper edge meets the
    // view's.
    startTimedScroll({p.x, getMinContainerPosition().y}, time, attenuated);
}

void ScrollView::scrollToLeft(float time, bool attenuated) {
    layoutIfNeeded();
    Vec2 p = clampToBounds(_inner->getPosition());
    // Position zero lines up the left edges; the right edge shows at the minimum x.
    startTimedScroll({getMaxContainerPosition().x, p.y}, time, attenuated);
}

void ScrollView::scrollToRight(float time, bool attenuated) {
    layoutIfNeeded();
    Vec2 p = clampToBounds(_inner->getPosition());
    startTimedScroll({getMinContainerPosition().x, p.y}, time, attenuated);
}

void ScrollView::scrollToTopLeft(float time, bool attenuated) {
    layoutIfNeeded();
    startTimedScroll({getMaxContainerPosition().x, getMinContainerPosition().y}, time, attenuated);
}

void ScrollView::scrollToBottomRight(float time, bool attenuated) {
    layoutIfNeeded();
    startTimedScroll({getMinContainerPosition().x, getMaxContainerPosition().y}, time, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
    layoutIfNeeded();
    Vec2 p = clampToBounds(_inner->getPosition());
    float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // Zero percent is the top and 100 the bottom, so the fraction is inverted on y. With a minimum
    // of -200, 25 percent gives -200 * 0.75 = -150.
    startTimedScroll({p.x, getMinContainerPosition().y * (1 - f)}, time, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
    layoutIfNeeded();
    Vec2 p = clampToBounds(_inner->getPosition());
    float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // On x the fraction applies directly, since zero percent is the left edge at 0. With a minimum
    // of -200, 25 percent gives -50.
    startTimedScroll({getMinContainerPosition().x * f, p.y}, time, attenuated);
}

void ScrollView::scrollToPercentBothDirection(Vec2 percent, float time, bool attenuated) {
    layoutIfNeeded();
    Vec2 lo = getMinContainerPosition();
    float fx = std::clamp(percent.x, 0.0f, 100.0f) / 100.0f;
    float fy = std::clamp(percent.y, 0.0f, 100.0f) / 100.0f;
    startTimedScroll({lo.x * fx, lo.y * (1 - fy)}, time, attenuated);
}

// The jumps stop any motion first, or its next frame would move the content away again. They raise
// edge and ContainerMoved events but no Scrolling, and the session is closed after the move, so
// ScrollingEnded comes last.
void ScrollView::jumpToBottom() {
    layoutIfNeeded();
    setMotion(Motion::None);
    Vec2 p = clampToBounds(_inner->getPosition());
    moveContainerTo({p.x, getMaxContainerPosition().y}, false);
    endSessionIfIdle();
}

void ScrollView::jumpToTop() {
    layoutIfNeeded();
    setMotion(Motion::None);
    Vec2 p = clampToBounds(_inner->getPosition());
    moveContainerTo({p.x, getMinContainerPosition().y}, false);
    endSessionIfIdle();
}

void ScrollView::jumpToLeft() {
    layoutIfNeeded();
    setMotion(Motion::None);
    Vec2 p = clampToBounds(_inner->getPosition());
    moveContainerTo({getMaxContainerPosition().x, p.y}, false);
    endSessionIfIdle();
}

void ScrollView::jumpToRight() {
    layoutIfNeeded();
    setMotion(Motion::None);
    Vec2 p = clampToBounds(_inner->getPosition());
    moveContainerTo({getMinContainerPosition().x, p.y}, false);
    endSessionIfIdle();
}

// Zero percent on both axes is the top left corner, given the inverted y.
void ScrollView::jumpToTopLeft() { jumpToPercentBothDirection({0, 0}); }

void ScrollView::jumpToBottomRight() { jumpToPercentBothDirection({100, 100}); }

void ScrollView::jumpToPercentVertical(float percent) {
    layoutIfNeeded();
    setMotion(Motion::None);
    Vec2 p = clampToBounds(_inner->getPosition());
    float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    moveContainerTo({p.x, getMinContainerPosition().y * (1 - f)}, false);
    endSessionIfIdle();
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    layoutIfNeeded();
    setMotion(Motion::None);
    Vec2 p = clampToBounds(_inner->getPosition());
    float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    moveContainerTo({getMinContainerPosition().x * f, p.y}, false);
    endSessionIfIdle();
}

void ScrollView::jumpToPercentBothDirection(Vec2 percent) {
    layoutIfNeeded();
    setMotion(Motion::None);
    Vec2 lo = getMinContainerPosition();
    float fx = std::clamp(percent.x, 0.0f, 100.0f) / 100.0f;
    float fy = std::clamp(percent.y, 0.0f, 100.0f) / 100.0f;
    moveContainerTo({lo.x * fx, lo.y * (1 - fy)}, false);
    endSessionIfIdle();
}

// The inverse of the percent scrolls: at y = -150 with a minimum of -200 it gives 100 * 50 / 200 =
// 25. Content that does not exceed the view reports 0, which also avoids dividing by zero. During
// an overshoot the result leaves the 0 to 100 range.
float ScrollView::getScrolledPercentVertical() const {
    float lo = getMinContainerPosition().y;
    if (lo == 0) return 0;
    return 100.0f * (_inner->getPositionY() - lo) / -lo;
}

float ScrollView::getScrolledPercentHorizontal() const {
    float lo = getMinContainerPosition().x;
    if (lo == 0) return 0;
    return 100.0f * _inner->getPositionX() / lo;
}

// ---- touch -------------------------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch& touch) {
    layoutIfNeeded();
    // If the base widget declines the touch, no tracking starts and a running motion goes on.
    if (!Widget::onTouchBegan(touch)) return false;
    pressFrom(touch.getLocation());
    return true;
}

void ScrollView::onTouchMoved(Touch& touch) {
    // Before the widget's own handling, so a drag that starts here has already cancelled the
    // view's press and the containers above see the touch as taken.
    moveFrom(touch.getLocation(), this);
    Widget::onTouchMoved(touch);
}

void ScrollView::onTouchEnded(Touch& touch) {
    // A jump straight to a far release point is still a drag, not a tap.
    moveFrom(touch.getLocation(), this);
    Widget::onTouchEnded(touch);
    releaseFrom(this);
}

// No last move is applied here, unlike in onTouchEnded; the release still settles any overshoot.
void ScrollView::onTouchCancelled(Touch& touch) {
    Widget::onTouchCancelled(touch);
    releaseFrom(this);
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch& touch) {
    // Touches on the view itself already arrive through its onTouch handlers, so handling them
    // here too would apply them twice. A disabled view takes no part but still passes the event
    // upwards.
    if (isTouchEnabled() && isEnabled() && sender != this) {
        switch (event) {
        case TouchEventType::Began:
            layoutIfNeeded();
            pressFrom(touch.getLocation());
            break;
        case TouchEventType::Moved: moveFrom(touch.getLocation(), sender); break;
        case TouchEventType::Ended:
            moveFrom(touch.getLocation(), sender);
            releaseFrom(sender);
            break;
        case TouchEventType::Canceled: releaseFrom(sender); break;
        }
    }
    // Containers further up see it too; the innermost one that takes it over keeps it.
    Widget::interceptTouchEvent(event, sender, touch);
}

// Ending the old session here means a drag that follows reports a new start. If a bounce was
// halted midway, releaseFrom starts it again.
void ScrollView::pressFrom(Vec2 worldPoint) {
    // A touch stops a fling, a timed scroll or a bounce where the content is.
    if (_motion != Motion::None) {
        setMotion(Motion::None);
        endSessionIfIdle();
    }
    _tracking = true;
    _dragging = false;
    _touchIgnored = false;
    // The start is kept in world space for the drag threshold, while the last applied point is in
    // node space, where the container's position is measured.
    _touchStartWorld = worldPoint;
    _lastApplied = convertToNodeSpace(worldPoint);
    _samples.clear();
    recordSample(_lastApplied);
}

void ScrollView::moveFrom(Vec2 worldPoint, Widget* owner) {
    if (!_tracking || _touchIgnored) return;
    if (!_dragging && owner->isTouchTakenOver()) {
        // A container nearer the touch (or above this one) has it.
        _touchIgnored = true;
        return;
    }
    Vec2 local = convertToNodeSpace(worldPoint);
    recordSample(local);
    if (!_dragging) {
        if (distanceAlongDirection(worldPoint - _touchStartWorld) <= kScrollThreshold) return;
        // Set before the listener hears of the start, so the session cannot be closed as idle from
        // inside that event. It also ends the taken-over check above, so the drag stays with this
        // view once begun.
        _dragging = true;
        owner->cancelTouch();
        beginSession();
    }
    // From the last applied point (the touch start at first), so the content follows the finger
    // from where the touch began.
    Vec2 delta = local - _lastApplied;
    _lastApplied = local;
    dragBy(delta);
}

void ScrollView::releaseFrom(Widget*) {
    if (!_tracking) return;
    _tracking = false;
    bool dragged = _dragging;
    // Must be cleared before anything below tries to close the session, as an active drag keeps it
    // open.
    _dragging = false;
    if (_touchIgnored) {
        _touchIgnored = false;
        // Although another container has the touch, the press may have halted a bounce here, so
        // the content still has to be brought back in range.
        if (!startBounceBackIfNeeded()) endSessionIfIdle();
        return;
    }
    handleRelease(dragged ? computeVelocity() : Vec2{});
}

void ScrollView::handleRelease(Vec2 velocity) {
    // An overshoot wins over the fling: the release speed is dropped and the content returns.
    if (startBounceBackIfNeeded()) return;
    // Locked axes are cleared before the speed test. On a vertical view a release at (300, 40)
    // counts as 40, below the minimum of 50, so it does not fling.
    if (!axisAllowed(false)) velocity.x = 0;
    if (!axisAllowed(true)) velocity.y = 0;
    if (_inertiaEnabled && velocity.length() > kMinFlingSpeed) {
        _velocity = velocity;
        setMotion(Motion::Inertia);
        return;
    }
    endSessionIfIdle();
}

void ScrollView::recordSample(Vec2 nodePoint) {
    double now = Director::getInstance()->getTotalTime();
    _samples.push_back({now, nodePoint});
    // Keep one sample older than the window as the start of the last stretch.
    while (_samples.size() > 2 && _samples[1].time < now - kVelocityWindow) _samples.erase(_samples.begin());
}

Vec2 ScrollView::computeVelocity() const {
    if (_samples.size() < 2) return {};
    double now = Director::getInstance()->getTotalTime();
    const Sample& last = _samples.back();
    if (now - last.time > kVelocityWindow) return {};  // the finger rested before letting go
    // Moves within one frame carry no timing; they make no fling.
    double dt = last.time - _samples.front().time;
    if (dt <= 1e-6) return {};
    return (last.point - _samples.front().point) / static_cast<float>(dt);
}

// ---- drawing and cloning -----------------------------------------------------------------------

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform, const DrawInherit& inherit) {
    layoutIfNeeded();
    Widget::visit(renderer, parentTransform, inherit);
}

void ScrollView::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const ScrollView*>(model);
    if (!m) return;
    _direction = m->_direction;
    _bounceEnabled = m->_bounceEnabled;
    _inertiaEnabled = m->_inertiaEnabled;
    setInnerContainerSize(m->_innerRequested);
    _inner->setPosition(m->_inner->getPosition());
}

void ScrollView::copyClonedWidgetChildren(const Widget* model) {
    auto* m = dynamic_cast<const ScrollView*>(model);
    if (!m) return;
    for (const auto& child : m->_inner->getChildren()) {
        if (auto cw = std::dynamic_pointer_cast<Widget>(child)) addChild(cw->clone(), cw->getLocalZOrder());
    }
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    if (child->getParent() == this) {
        if (child != _inner.get()) Node::removeChild(child, cleanup);
        return;
    }
    if (_inner) _inner->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren(bool cleanup) {
    if (_inner) _inner->removeAllChildren(cleanup);
}

}  // namespace eng::ui
