/*
 * Gives a node touch handling, press looks, clipping and cloning, as the base of the other widgets
 * here. One touch listener feeds the onTouch methods, which update the highlight, run the widget's
 * own events and pass the touch up to ancestor widgets. After cancelTouch the widget's own move,
 * release and cancel events stop until the next touch begins. Changes of enabled, bright or
 * highlighted meet in updatePressState, which picks one look hook for subclasses.
 */
#include "eng/ui/Widget.h"

#include <algorithm>

#include "eng/ClippingRectangleNode.h"
#include "eng/Director.h"
#include "eng/Renderer.h"

namespace eng::ui {

std::shared_ptr<Widget> Widget::create() { return std::shared_ptr<Widget>(new Widget()); }

Widget::Widget() { setAnchorPoint({0.5f, 0.5f}); }

Widget::~Widget() = default;  // the node's listeners go with the node

std::shared_ptr<Widget> Widget::createCloneInstance() const { return create(); }

// ---- touch -------------------------------------------------------------------------------------

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    if (enabled) {
        registerTouchListener();
    } else {
        unregisterTouchListener();
    }
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

void Widget::registerTouchListener() {
    if (_touchListener) return;
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(_swallowTouches);
    // The dispatcher holds the node alive while these run; the raw pointer is safe then.
    Widget* self = this;
    listener->onTouchBegan = [self](Touch& t) { return self->onTouchBegan(t); };
    listener->onTouchMoved = [self](Touch& t) { self->onTouchMoved(t); };
    listener->onTouchEnded = [self](Touch& t) { self->onTouchEnded(t); };
    listener->onTouchCancelled = [self](Touch& t) { self->onTouchCancelled(t); };
    _touchListener = listener;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void Widget::unregisterTouchListener() {
    if (!_touchListener) return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener);
    _touchListener.reset();
    // No end or cancel can arrive once the listener is gone, so a pressed look would stay; it is
    // cleared here.
    if (_highlighted) {
        _highlighted = false;
        updatePressState();
    }
}

bool Widget::hitTest(Vec2 worldPoint) const {
    Vec2 p = convertToNodeSpace(worldPoint);
    Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

// A point inside the widget may still be cut off by a clipping ancestor, so the chain is walked up
// and one clip that excludes the point decides.
bool Widget::isClippingParentContainsPoint(Vec2 worldPoint) const {
    for (const Node* n = getParent(); n; n = n->getParent()) {
        if (auto* w = dynamic_cast<const Widget*>(n)) {
            if (w->isClippingEnabled() && !w->hitTest(worldPoint)) return false;
        } else if (auto* c = dynamic_cast<const ClippingRectangleNode*>(n)) {
            if (c->isClippingEnabled() && !c->getClippingRegion().containsPoint(c->convertToNodeSpace(worldPoint)))
                return false;
        }
    }
    return true;
}

bool Widget::onTouchBegan(Touch& touch) {
    // Both flags may be left over from an earlier touch. Clearing _highlighted directly makes
    // setHighlighted(true) below see a change and so refresh the look.
    _touchTakenOver = false;
    _highlighted = false;
    if (!_touchEnabled || !_enabled || !isVisibleInTree()) return false;
    Vec2 p = touch.getLocation();
    if (!hitTest(p) || !isClippingParentContainsPoint(p)) return false;
    _touchBeganPosition = p;
    setHighlighted(true);
    pressDownEvent();
    propagateTouch(TouchEventType::Began, touch);
    return true;
}

void Widget::onTouchMoved(Touch& touch) {
    _touchMovePosition = touch.getLocation();
    if (!_touchTakenOver)
        setHighlighted(hitTest(_touchMovePosition) && isClippingParentContainsPoint(_touchMovePosition));
    // Ancestors hear of the move first and may call cancelTouch from there, so the flag is read
    // again before the widget's own event.
    propagateTouch(TouchEventType::Moved, touch);
    if (!_touchTakenOver) moveEvent();
}

void Widget::onTouchEnded(Touch& touch) {
    _touchEndPosition = touch.getLocation();
    // Passed up even after a takeover, so that an ancestor that claimed the touch learns of its
    // end.
    propagateTouch(TouchEventType::Ended, touch);
    if (_touchTakenOver) return;
    bool onWidget = hitTest(_touchEndPosition) && isClippingParentContainsPoint(_touchEndPosition);
    setHighlighted(false);
    if (onWidget) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch& touch) {
    propagateTouch(TouchEventType::Canceled, touch);
    if (_touchTakenOver) return;
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::cancelTouch() {
    if (_touchTakenOver) return;
    // Set before the callbacks below, so that a second cancelTouch from inside one returns at once
    // and the cancel is reported once.
    _touchTakenOver = true;
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::propagateTouch(TouchEventType event, Touch& touch) {
    if (!_propagateTouchEvents) return;
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n)) {
            w->interceptTouchEvent(event, this, touch);
            return;
        }
    }
}

// The base version does nothing with the event itself: it hands it to the next widget up with the
// first sender unchanged, and a widget with propagation off ends the chain.
void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch& touch) {
    if (!_propagateTouchEvents) return;
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n)) {
            w->interceptTouchEvent(event, sender, touch);
            return;
        }
    }
}

void Widget::pressDownEvent() { fireTouchEvent(TouchEventType::Began); }
void Widget::moveEvent() { fireTouchEvent(TouchEventType::Moved); }

void Widget::releaseUpEvent() {
    fireTouchEvent(TouchEventType::Ended);
    fireClick();
}

void Widget::cancelUpEvent() { fireTouchEvent(TouchEventType::Canceled); }

void Widget::fireTouchEvent(TouchEventType type) {
    if (!_touchCallback) return;
    // Holds the widget for the length of the call, as the callback may take it from its last
    // owner.
    auto keep = weak_from_this().lock();
    auto cb = _touchCallback;  // the callback may replace itself
    cb(this, type);
}

void Widget::fireClick() {
    if (!_clickCallback) return;
    auto keep = weak_from_this().lock();
    auto cb = _clickCallback;
    cb(this);
}

// ---- looks -------------------------------------------------------------------------------------

void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    // Otherwise enabling it again would bring back a pressed look with no touch behind it.
    if (!enabled) _highlighted = false;
    updatePressState();
}

void Widget::setBright(bool bright) {
    _bright = bright;
    updatePressState();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == _highlighted) return;
    _highlighted = highlighted;
    updatePressState();
}

void Widget::updatePressState() {
    // A state's look may live in the widget's own parts or in what a subclass draws from it.
    Redraw::mark();
    if (!_enabled || !_bright) {
        onPressStateChangedToDisabled();
    } else if (_highlighted) {
        onPressStateChangedToPressed();
    } else {
        onPressStateChangedToNormal();
    }
}

// ---- drawing -----------------------------------------------------------------------------------

void Widget::visit(Renderer& renderer, const AffineTransform& parentTransform, const DrawInherit& inherit) {
    if (!_clippingEnabled || !isVisible()) {
        Node::visit(renderer, parentTransform, inherit);
        return;
    }
    Size s = getContentSize();
    // The box is in the widget's own units, so its transform is added for the clip alone; the base
    // visit still gets parentTransform, as in the unclipped branch. The push needs its pop, or the
    // clip would stay on for later nodes.
    AffineTransform t = parentTransform * getNodeToParentTransform();
    renderer.pushClipRect(t.applyToRect(Rect(0, 0, s.width, s.height)));
    Node::visit(renderer, parentTransform, inherit);
    renderer.popClipRect();
}

// ---- cloning -----------------------------------------------------------------------------------

void Widget::copyProperties(const Widget* m) {
    setName(m->getName());
    setTag(m->getTag());
    setLocalZOrder(m->getLocalZOrder());
    setAnchorPoint(m->getAnchorPoint());
    setContentSize(m->getContentSize());
    setPosition(m->getPosition());
    setScale(m->getScaleX(), m->getScaleY());
    setRotation(m->getRotation());
    setFlipScale(m->getFlipScale());
    setVisible(m->isVisible());
    setOpacity(m->getOpacity());
    setColor(m->getColor());
    setCascadeOpacityEnabled(m->isCascadeOpacityEnabled());
    setCascadeColorEnabled(m->isCascadeColorEnabled());
    setSwallowTouches(m->_swallowTouches);
    setPropagateTouchEvents(m->_propagateTouchEvents);
    setTouchEnabled(m->_touchEnabled);
    // Written directly, with no look refresh, because subclass parts are not copied yet; clone
    // calls updatePressState once they are.
    _enabled = m->_enabled;
    _bright = m->_bright;
    setClippingEnabled(m->_clippingEnabled);
    // The callback's name is copied, but not the callback functions themselves.
    _callbackName = m->_callbackName;
    _kind = m->_kind;
    _layoutParameter = m->_layoutParameter;
}

void Widget::copySpecialProperties(const Widget*) {}

std::shared_ptr<Widget> Widget::clone() const {
    // A subclass returns its own type from this; with a plain Widget, the empty base
    // copySpecialProperties would run and the subclass's state would be lost.
    auto w = createCloneInstance();
    w->copyProperties(this);
    w->copySpecialProperties(this);
    // Pictures loaded by the special properties may have resized it; the model's size holds.
    w->setContentSize(getContentSize());
    w->updatePressState();
    w->copyClonedWidgetChildren(this);
    return w;
}

void Widget::copyClonedWidgetChildren(const Widget* model) {
    for (const auto& child : model->getChildren()) {
        // Children that are not widgets are left out. clone brings a child's own widget children
        // along, so the copy goes all the way down.
        if (auto cw = std::dynamic_pointer_cast<Widget>(child)) addChild(cw->clone(), cw->getLocalZOrder());
    }
}

std::shared_ptr<Widget> findWidget(const std::shared_ptr<Node>& root, const std::string& name) {
    if (!root) return nullptr;
    // Null when the name is not found, and also when the node found is not a widget.
    return std::dynamic_pointer_cast<Widget>(root->findDescendantByName(name));
}

}  // namespace eng::ui
