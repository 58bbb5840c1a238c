// A clipped view onto a larger inner container that the user drags, flings and bounces, and that
// code scrolls or jumps to its edges or to a percentage.
//
// Coordinates: the inner container's anchor is its bottom left and its position is the content
// offset in the view's space. Vertically the offset runs from (view height - inner height) when
// the top of the content shows, to 0 when the bottom shows; horizontally from 0 (left edge shown)
// to (view width - inner width) (right edge shown).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "eng/ui/Widget.h"

namespace eng::ui {

enum class ScrollViewEventType {
    ScrollToTop,  // the content's top edge has come to the view's top edge
    ScrollToBottom,
    ScrollToLeft,
    ScrollToRight,
    Scrolling,  // the content moved by a drag, a fling, a bounce or a timed scroll
    BounceTop,  // content pulled past its top edge starts springing back
    BounceBottom,
    BounceLeft,
    BounceRight,
    ContainerMoved,  // the content offset changed for any reason (jumps included)
    ScrollingBegan,  // a drag or timed scroll starts moving the content
    ScrollingEnded,  // all movement (drag, inertia, bounce, timed scroll) has stopped
};

class ScrollView : public Widget {
public:
    enum class Direction { None, Vertical, Horizontal, Both };
    using EventCallback = std::function<void(ScrollView*, ScrollViewEventType)>;

    // How far a touch that began on a child must move along the scroll direction before the
    // view takes it over and scrolls; shorter moves stay taps for the child.
    static constexpr float kScrollThreshold = 10.0f;
    // Time the content takes to spring back to an edge after being released past it.
    static constexpr float kBounceBackDuration = 0.3f;

    static std::shared_ptr<ScrollView> create();
    ~ScrollView() override;

    // Children added to the view go into the inner container.
    using Node::addChild;
    void addChild(const std::shared_ptr<Node>& child, int localZOrder) override;
    // Content comes out of the inner container; the container itself stays.
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;

    // Keeps the inner container at least as large as the view.
    void setContentSize(Size s) override;

    // The axes a drag moves. Virtual: a list re-lays its items, a page view stays horizontal.
    virtual void setDirection(Direction d);
    Direction getDirection() const { return _direction; }

    // The widget that holds the content; remove content through it.
    const std::shared_ptr<Widget>& getInnerContainer() const { return _inner; }
    // Never smaller than the view; the top-left of the content stays where it was.
    void setInnerContainerSize(Size s);
    Size getInnerContainerSize() const;
    // Not clamped: code may place the content anywhere (a drag or bounce brings it back).
    void setInnerContainerPosition(Vec2 p);
    Vec2 getInnerContainerPosition() const;

    // On: dragging past an edge moves the content with resistance and it springs back after
    // release. Off: the content stops at the edges.
    void setBounceEnabled(bool on) { _bounceEnabled = on; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    // On: after a fling the content keeps moving and slows down.
    void setInertiaScrollEnabled(bool on) { _inertiaEnabled = on; }
    bool isInertiaScrollEnabled() const { return _inertiaEnabled; }

    // --- timed scrolls (on the frame clock; attenuated = eased out) --------------------------
    void scrollToBottom(float time, bool attenuated);
    void scrollToTop(float time, bool attenuated);
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    void scrollToTopLeft(float time, bool attenuated);
    void scrollToBottomRight(float time, bool attenuated);
    // 0 is the top, 100 the bottom.
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    // 0 is the left edge, 100 the right one.
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    // x horizontal, y vertical percent.
    void scrollToPercentBothDirection(Vec2 percent, float time, bool attenuated);

    // --- jumps (at once) -------------------------------------------------------------------
    void jumpToBottom();
    void jumpToTop();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToBottomRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(Vec2 percent);

    // Where the content is, as the percentages above; 0 when it cannot scroll that way. Past an
    // edge (while bouncing) the value lies outside 0..100.
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;

    // Stops a timed scroll, a fling or a bounce where the content is.
    void stopAutoScroll();
    // A finger is dragging the content.
    bool isDragging() const { return _dragging; }
    // A timed scroll, fling or bounce is running.
    bool isAutoScrolling() const { return _motion != Motion::None; }

    // One listener; setting another replaces it.
    void addEventListener(EventCallback cb) { _eventCallback = std::move(cb); }

    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch& touch) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform, const DrawInherit& inherit) override;

protected:
    ScrollView();

    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;
    // Clones the model's content (its inner container's children) into this inner container.
    void copyClonedWidgetChildren(const Widget* model) override;
    void cleanup() override;

    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void onTouchCancelled(Touch& touch) override;

    // Lets a subclass bring its content up to date (a list lays out its items) before the
    // view scrolls, jumps, draws or takes a touch.
    virtual void layoutIfNeeded() {}
    // The finger let go of the content; `velocity` is its speed over the last moves in the
    // view's space (points per second), zero when it did not drag. By default the content
    // bounces back, coasts on, or stops.
    virtual void handleRelease(Vec2 velocity);

    // The offsets at which the content's edges meet the view's (min: top and right edges shown).
    Vec2 getMinContainerPosition() const;
    Vec2 getMaxContainerPosition() const;
    Vec2 clampToBounds(Vec2 p) const;
    // Moves the content to `target` over `time` seconds (0: at once), eased out if asked.
    void startTimedScroll(Vec2 target, float time, bool attenuated);
    // Springs back to the nearest in-bounds offset if past an edge; false when in bounds.
    bool startBounceBackIfNeeded();
    // Sets the offset and fires Scrolling (if `scrolling`), edge events and ContainerMoved.
    void moveContainerTo(Vec2 p, bool scrolling);
    void fireEvent(ScrollViewEventType type);
    // Fires ScrollingEnded when nothing moves the content any more.
    void endSessionIfIdle();

private:
    enum class Motion { None, Timed, Inertia };
    void onFrame(float dt);
    void stepInertia(float dt);
    void setMotion(Motion m);
    void beginSession();
    void dragBy(Vec2 delta);
    void fireEdgeEvents(Vec2 from, Vec2 to);
    bool axisAllowed(bool vertical) const;
    float distanceAlongDirection(Vec2 d) const;
    void recordSample(Vec2 nodePoint);
    Vec2 computeVelocity() const;
    // The touch being followed; its owner is the widget that claimed it (the view or one inside).
    void pressFrom(Vec2 worldPoint);
    void moveFrom(Vec2 worldPoint, Widget* owner);
    void releaseFrom(Widget* owner);

    std::shared_ptr<Widget> _inner;
    Size _innerRequested;
    Direction _direction = Direction::Vertical;
    bool _bounceEnabled = false;
    bool _inertiaEnabled = true;
    EventCallback _eventCallback;

    bool _tracking = false;
    bool _dragging = false;
    bool _touchIgnored = false;  // another container took this touch over
    Vec2 _touchStartWorld;
    Vec2 _lastApplied;  // view space
    struct Sample {
        double time;
        Vec2 point;
    };
    std::vector<Sample> _samples;

    Motion _motion = Motion::None;
    bool _session = false;
    Vec2 _motionFrom, _motionTo;
    double _motionElapsed = 0, _motionDuration = 0;
    bool _motionEased = false;
    Vec2 _velocity;
};

}  // namespace eng::ui
