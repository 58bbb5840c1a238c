// The base of every UI widget: a node that can take touches, knows when a touch is a tap, can be
// disabled or greyed, lets container ancestors (scroll and list views) take a touch over, and
// clones itself with its widget subtree.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "eng/EventDispatcher.h"
#include "eng/Node.h"

namespace eng::ui {

enum class TouchEventType { Began, Moved, Ended, Canceled };

// Where a child sits in a linear (vertical or horizontal) layout: its margins and its alignment
// across the layout's direction.
struct Margin {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Margin&) const = default;
};
enum class LinearGravity { None, Left, Top, Right, Bottom, CenterVertical, CenterHorizontal };
struct LinearLayoutParameter {
    Margin margin;
    LinearGravity gravity = LinearGravity::None;
    bool operator==(const LinearLayoutParameter&) const = default;
};

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Widget*, TouchEventType)>;
    using ClickCallback = std::function<void(Widget*)>;

    static std::shared_ptr<Widget> create();
    ~Widget() override;

    // --- touch -----------------------------------------------------------------------------
    // A touch-enabled widget claims touches that begin on it, while it and its ancestors are
    // visible and it is enabled. Off by default, as most widgets only show things.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // A swallowing widget (the default) keeps the touches it claims from the widgets below it.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallowTouches; }
    // Whether the widget's touches are shown to its container ancestors (see interceptTouchEvent).
    void setPropagateTouchEvents(bool on) { _propagateTouchEvents = on; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }

    // Called for every phase of a claimed touch. Ended means the touch ended on the widget;
    // Canceled that it ended elsewhere, was taken over by a container, or was cut off.
    void addTouchEventListener(TouchCallback cb) { _touchCallback = std::move(cb); }
    // Called for a tap: a touch that began on the widget and ended on it. Runs after the Ended
    // touch event.
    void addClickEventListener(ClickCallback cb) { _clickCallback = std::move(cb); }

    // A disabled widget takes no touches (and a button shows its disabled picture).
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // Bright or greyed look, independent of taking touches.
    virtual void setBright(bool bright);
    bool isBright() const { return _bright; }
    // Pressed look while a touch is held on the widget.
    bool isHighlighted() const { return _highlighted; }
    virtual void setHighlighted(bool highlighted);

    // Whether a point in world space lies on the widget (its content rectangle).
    virtual bool hitTest(Vec2 worldPoint) const;
    // False when a clipping ancestor hides the point, so a scrolled-away row is not tapped.
    bool isClippingParentContainsPoint(Vec2 worldPoint) const;

    Vec2 getTouchBeganPosition() const { return _touchBeganPosition; }
    Vec2 getTouchMovePosition() const { return _touchMovePosition; }
    Vec2 getTouchEndPosition() const { return _touchEndPosition; }

    // A container ancestor sees the touches of the widgets inside it, and may take one over.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch& touch);
    // Taken over: the press ends with Canceled, and the rest of this touch only reaches the
    // ancestors.
    void cancelTouch();
    bool isTouchTakenOver() const { return _touchTakenOver; }

    // --- clipping --------------------------------------------------------------------------
    // A widget that clips hides the parts of its children outside its content rectangle.
    virtual void setClippingEnabled(bool enabled) {
        if (enabled != _clippingEnabled) Redraw::mark();
        _clippingEnabled = enabled;
    }
    bool isClippingEnabled() const { return _clippingEnabled; }

    // --- identity from layout files --------------------------------------------------------
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }
    void setWidgetKind(const std::string& kind) { _kind = kind; }
    // The kind named in the layout file ("Button", "Panel", ...), or the class's own.
    const std::string& getWidgetKind() const { return _kind; }

    // --- place in a linear layout -----------------------------------------------------------
    void setLayoutParameter(const LinearLayoutParameter& p) { _layoutParameter = p; }
    const LinearLayoutParameter& getLayoutParameter() const { return _layoutParameter; }

    // --- cloning ---------------------------------------------------------------------------
    // A deep copy of the widget and its widget children (names, tags, transform, look and
    // touch settings kept); callbacks, actions and timers are not copied.
    std::shared_ptr<Widget> clone() const;

    void visit(Renderer& renderer, const AffineTransform& parentTransform, const DrawInherit& inherit) override;

protected:
    Widget();
    // An empty object of the same class; every widget class overrides it.
    virtual std::shared_ptr<Widget> createCloneInstance() const;
    // Copies what the class adds (pictures, texts, values) from a widget of the same class.
    virtual void copySpecialProperties(const Widget* model);
    // Copies the node and widget settings every widget has.
    void copyProperties(const Widget* model);
    // Adds clones of the model's widget children; a container whose children live elsewhere
    // (a scroll view's inner container) overrides it.
    virtual void copyClonedWidgetChildren(const Widget* model);

    // Touch phases; subclasses extend them (a slider moves its ball, a scroll view scrolls).
    virtual bool onTouchBegan(Touch& touch);
    virtual void onTouchMoved(Touch& touch);
    virtual void onTouchEnded(Touch& touch);
    virtual void onTouchCancelled(Touch& touch);
    // The tap completed: Ended, then the click callback. A check box flips after this.
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void pressDownEvent();
    virtual void moveEvent();
    void propagateTouch(TouchEventType event, Touch& touch);

    // Look changes for normal, pressed and disabled states.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    void updatePressState();

    // Lets subclasses fire the same callbacks as a touch would.
    void fireTouchEvent(TouchEventType type);
    void fireClick();

private:
    void registerTouchListener();
    void unregisterTouchListener();

    bool _touchEnabled = false;
    bool _swallowTouches = true;
    bool _propagateTouchEvents = true;
    bool _enabled = true;
    bool _bright = true;
    bool _highlighted = false;
    bool _touchTakenOver = false;
    bool _clippingEnabled = false;
    Vec2 _touchBeganPosition, _touchMovePosition, _touchEndPosition;
    TouchCallback _touchCallback;
    ClickCallback _clickCallback;
    std::string _callbackName;
    std::string _kind = "Widget";
    LinearLayoutParameter _layoutParameter;
    std::shared_ptr<EventListenerTouchOneByOne> _touchListener;
};

// Finds a widget by name anywhere below `root` (root excluded), or null.
std::shared_ptr<Widget> findWidget(const std::shared_ptr<Node>& root, const std::string& name);
template <class T>
std::shared_ptr<T> findWidget(const std::shared_ptr<Node>& root, const std::string& name) {
    return std::dynamic_pointer_cast<T>(findWidget(root, name));
}

}  // namespace eng::ui
