/*
 * Implements a scene graph in which a parent owns its children through shared pointers and each
 * child keeps a raw pointer back. Setters ignore equal values, mark a redraw and flag the cached
 * transform, which is rebuilt on the next read. Entering, leaving and cleanup spread from a node
 * down through both child lists, ordinary and protected, while timers and actions sit in the
 * Director's scheduler and action manager with the node as target. Each frame's walk is visit(),
 * which hands transform, opacity and colour down and draws in z order. Both lists are sorted
 * lazily, so code that depends on the order has to sort first.
 */
#include "eng/Node.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "eng/Action.h"
#include "eng/CallbackGuard.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/Renderer.h"
#include "eng/Scheduler.h"

namespace eng {

namespace {
// Shared by all nodes and handed out on every insert and z change. It breaks ties between equal z
// orders, which matters because std::sort is not stable.
uint64_t g_orderOfArrival = 1;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }
}  // namespace

std::shared_ptr<Node> Node::create() { return std::shared_ptr<Node>(new Node()); }

Node::Node() = default;

Node::~Node() {
    // Children held by someone else outlive this node, so their back pointers must not keep
    // pointing at it.
    for (auto& c : _children) c->_parent = nullptr;
    for (auto& c : _protectedChildren) c->_parent = nullptr;
    // A node may be destroyed when there is no Director; then there is nothing to unregister from.
    if (Director* d = Director::peekInstance()) {
        // Set by the first timer, update callback or action. Nodes that never had one skip the
        // lookups here, in cleanup() and in syncPause().
        if (_hasTimersOrActions) {
            d->getScheduler()->unscheduleAllForTarget(this);
            d->getActionManager()->forgetTarget(this);
        }
        if (auto* ed = d->getEventDispatcher()) ed->removeListenersForNode(this);
    }
}

// ---- transform ---------------------------------------------------------------------------------

void Node::setPosition(Vec2 p) {
    if (p == _position) return;
    Redraw::mark();
    _position = p;
    _transformDirty = true;
}

void Node::setAnchorPoint(Vec2 a) {
    if (a == _anchor) return;
    Redraw::mark();
    _anchor = a;
    _transformDirty = true;
}

void Node::setContentSize(Size s) {
    if (s == _contentSize) return;
    Redraw::mark();
    _contentSize = s;
    // The matrix contains the anchor's offset in points, so a new size makes it out of date just
    // as a new position does.
    _transformDirty = true;
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    if (sx == _scaleX && sy == _scaleY) return;
    Redraw::mark();
    _scaleX = sx;
    _scaleY = sy;
    _transformDirty = true;
}

void Node::setScaleX(float sx) {
    if (sx == _scaleX) return;
    Redraw::mark();
    _scaleX = sx;
    _transformDirty = true;
}

void Node::setScaleY(float sy) {
    if (sy == _scaleY) return;
    Redraw::mark();
    _scaleY = sy;
    _transformDirty = true;
}

void Node::setRotation(float degrees) {
    if (degrees == _rotation) return;
    Redraw::mark();
    _rotation = degrees;
    _transformDirty = true;
}

// A separate factor on the x scale, so that mirroring a node leaves _scaleX as it was set. With -1
// the content flips around the anchor point.
void Node::setFlipScale(float f) {
    if (f == _flipScale) return;
    Redraw::mark();
    _flipScale = f;
    _transformDirty = true;
}

// Const for callers, yet it refills the cached matrix when a setter has flagged it. Points are
// scaled first, then rotated, then moved so that the anchor lands on _position.
AffineTransform Node::getNodeToParentTransform() const {
    if (_transformDirty) {
        float sx = _scaleX * _flipScale;
        float sy = _scaleY;
        float c = 1, s = 0;
        // Without rotation the cosine and sine stay exactly 1 and 0, which saves the trigonometry
        // and adds no rounding error.
        if (_rotation != 0) {
            float r = degToRad(_rotation);
            c = std::cos(r);
            s = std::sin(r);
        }
        // Clockwise rotation in a y-up space: x' = x cos + y sin, y' = -x sin + y cos.
        AffineTransform t;
        t.a = c * sx;
        t.b = -s * sx;
        t.c = s * sy;
        t.d = c * sy;
        Vec2 ap = getAnchorPointInPoints();
        // With position (100, 50), anchor (10, 20) in points, scale 2 and no rotation, this gives
        // tx = 100 - 20 = 80 and ty = 50 - 40 = 10. The anchor then maps to (2 * 10 + 80, 2 * 20 +
        // 10) = (100, 50).
        t.tx = _position.x - (t.a * ap.x + t.c * ap.y);
        t.ty = _position.y - (t.b * ap.x + t.d * ap.y);
        _transform = t;
        _transformDirty = false;
    }
    return _transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so a point passes through the node's own matrix
    // first and the root's last. The product is not cached; every call climbs the whole chain.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToWorldSpace(Vec2 p) const { return getNodeToWorldTransform().apply(p); }
Vec2 Node::convertToNodeSpace(Vec2 p) const { return getWorldToNodeTransform().apply(p); }
// The AR variants measure from the anchor point instead of the node's origin: the offset is added
// before going to world space and subtracted after coming back.
Vec2 Node::convertToWorldSpaceAR(Vec2 p) const { return convertToWorldSpace(p + getAnchorPointInPoints()); }
Vec2 Node::convertToNodeSpaceAR(Vec2 p) const { return convertToNodeSpace(p) - getAnchorPointInPoints(); }

Rect Node::getBoundingBox() const {
    // The result is in the parent's space and covers the node's own content size; children that
    // stick out are not counted.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// ---- appearance --------------------------------------------------------------------------------

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_visible) return false;
    return true;
}

uint8_t Node::getDisplayedOpacity() const {
    uint8_t o = _opacity;
    // Climbs while the link to the parent passes opacity on, and stops at the first ordinary node
    // whose parent does not cascade. A protected node takes its parent's value regardless, as
    // visit() does with asSelf.
    for (const Node* n = this; n->_parent && (n->_isProtected || n->_parent->_cascadeOpacity); n = n->_parent)
        o = mulChannel(o, n->_parent->_opacity);
    return o;
}

Color3B Node::getDisplayedColor() const {
    Color3B c = _color;
    for (const Node* n = this; n->_parent && (n->_isProtected || n->_parent->_cascadeColor); n = n->_parent)
        c = mulColor(c, n->_parent->_color);
    return c;
}

DrawInherit Node::inheritFor(const DrawInherit& fromParent) const {
    // Where a cascade flag is off, the field keeps its DrawInherit default. That cuts off what
    // came from higher ancestors too, not just this node's own value.
    DrawInherit out;
    if (_cascadeOpacity) out.opacity = mulChannel(_opacity, fromParent.opacity);
    if (_cascadeColor) out.color = mulColor(_color, fromParent.color);
    return out;
}

// ---- children ----------------------------------------------------------------------------------

void Node::addChild(const std::shared_ptr<Node>& child) { addChild(child, child ? child->_localZOrder : 0); }

void Node::addChild(const std::shared_ptr<Node>& child, int z) { insertChild(child, z); }

void Node::addChild(const std::shared_ptr<Node>& child, int z, int tag) {
    // Set before the insert, because a running parent calls onEnter() from there and listeners may
    // look at the tag.
    if (child) child->_tag = tag;
    addChild(child, z);
}

void Node::addChild(const std::shared_ptr<Node>& child, int z, const std::string& name) {
    if (child) child->_name = name;
    addChild(child, z);
}

// Common path for ordinary and protected children. A null child is ignored, and the checks that
// throw come before the first change, so a refused insert leaves both nodes' links as they were.
void Node::insertChild(const std::shared_ptr<Node>& child, int z, bool isProtected) {
    if (!child) return;
    // A node has one parent; adding it elsewhere is a programming error, as is a cycle.
    if (child.get() == this) throw std::logic_error("Node::addChild: a node cannot hold itself");
    if (child->_parent) throw std::logic_error("Node::addChild: the child already has a parent");
    // A child without a parent can still be the root of the tree this node is in, so the search
    // climbs from here to the top.
    for (const Node* p = this; p; p = p->_parent)
        if (p == child.get()) throw std::logic_error("Node::addChild: a node cannot hold its ancestor");
    Redraw::mark();
    child->_localZOrder = z;
    child->_orderOfArrival = g_orderOfArrival++;
    child->_parent = this;
    if (isProtected) {
        child->_isProtected = true;
        _protectedChildren.push_back(child);
        _protectedReorderDirty = true;
    } else {
        // Reset explicitly, since removeFromParent() and setLocalZOrder() choose the list to work
        // on by this flag.
        child->_isProtected = false;
        _children.push_back(child);
        _reorderDirty = true;
    }
    // Last, when links and order are in place, because listeners run from here. Under a parent
    // that is not running, the child waits for the parent's own onEnter().
    if (_running) child->onEnter();
}

void Node::addProtectedChild(const std::shared_ptr<Node>& child, int z) { insertChild(child, z, true); }

void Node::removeProtectedChild(const std::shared_ptr<Node>& child, bool doCleanup) {
    if (!child || child->_parent != this) return;
    auto it = std::find(_protectedChildren.begin(), _protectedChildren.end(), child);
    // An ordinary child passes the parent check above but is not in this list, and is left alone.
    if (it == _protectedChildren.end()) return;
    Redraw::mark();
    // The argument may refer to the very element in the list, which the erase below destroys. The
    // copy keeps the node alive and is what the later lines use.
    std::shared_ptr<Node> keep = child;
    if (keep->_running) keep->onExit();
    if (doCleanup) keep->cleanup();
    // Exit and cleanup listeners may have changed the list, so the earlier iterator can no longer
    // be used.
    it = std::find(_protectedChildren.begin(), _protectedChildren.end(), keep);
    if (it != _protectedChildren.end()) _protectedChildren.erase(it);
    keep->_parent = nullptr;
    keep->_isProtected = false;
}

void Node::removeAllProtectedChildren(bool doCleanup) {
    if (!_protectedChildren.empty()) Redraw::mark();
    // Iterates over a copy, which survives listeners that change the list and keeps each child
    // alive until its back pointer is cleared.
    auto children = _protectedChildren;
    for (auto& c : children) {
        if (c->_running) c->onExit();
        if (doCleanup) c->cleanup();
        c->_parent = nullptr;
        c->_isProtected = false;
    }
    _protectedChildren.clear();
}

const std::vector<std::shared_ptr<Node>>& Node::getProtectedChildren() const {
    if (_protectedReorderDirty) {
        // Ascending z, then arrival. Entries (z 0, arrival 5), (z -1, arrival 9) and (z 0, arrival
        // 3) end up with arrivals 9, 3, 5, so later siblings draw on top of earlier ones.
        std::sort(_protectedChildren.begin(), _protectedChildren.end(), [](const auto& a, const auto& b) {
            if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
            return a->_orderOfArrival < b->_orderOfArrival;
        });
        _protectedReorderDirty = false;
    }
    return _protectedChildren;
}

void Node::setLocalZOrder(int z) {
    if (z == _localZOrder) return;
    Redraw::mark();
    _localZOrder = z;
    // A fresh arrival number puts the node above siblings that already have the new z.
    _orderOfArrival = g_orderOfArrival++;
    // Flags the one list that holds this node; the sort itself waits for the next read or visit.
    if (_parent) (_isProtected ? _parent->_protectedReorderDirty : _parent->_reorderDirty) = true;
}

void Node::sortChildrenIfNeeded() const {
    if (!_reorderDirty) return;
    std::sort(_children.begin(), _children.end(), [](const auto& a, const auto& b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _reorderDirty = false;
}

// Returns the live list, not a copy. Code that calls listeners while looping has to copy it first,
// as onEnter() and onExit() do.
const std::vector<std::shared_ptr<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return _children;
}

std::shared_ptr<Node> Node::getChildByTag(int tag) const {
    // Looks at direct children in draw order, so among equal tags the one drawn lowest is
    // returned.
    for (const auto& c : getChildren())
        if (c->_tag == tag) return c;
    return nullptr;
}

std::shared_ptr<Node> Node::getChildByName(const std::string& name) const {
    for (const auto& c : getChildren())
        if (c->_name == name) return c;
    return nullptr;
}

std::shared_ptr<Node> Node::findDescendantByName(const std::string& name) const {
    for (const auto& c : getChildren()) {
        if (c->_name == name) return c;
        // Depth first: a match deep inside one child is returned before a later direct child of
        // the same name is looked at. Protected children are not searched.
        if (auto found = c->findDescendantByName(name)) return found;
    }
    return nullptr;
}

// The index must be valid for _children as it stands now. Exit and cleanup run while the parent
// link still exists, so listeners can still reach the parent.
void Node::detachChild(size_t index, bool doCleanup) {
    // Hold the child: it may be destroyed by the erase, and its exit hooks may run code.
    std::shared_ptr<Node> child = _children[index];
    Redraw::mark();
    if (child->_running) child->onExit();
    if (doCleanup) child->cleanup();
    // Exit hooks may have changed the list; find the child again.
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) _children.erase(it);
    child->_parent = nullptr;
}

void Node::removeChild(Node* child, bool doCleanup) {
    // A protected child passes this check but is not found by the loop below, so it has to go
    // through removeProtectedChild().
    if (!child || child->_parent != this) return;
    for (size_t i = 0; i < _children.size(); ++i) {
        if (_children[i].get() == child) {
            detachChild(i, doCleanup);
            return;
        }
    }
}

void Node::removeChild(const std::shared_ptr<Node>& child, bool doCleanup) { removeChild(child.get(), doCleanup); }

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (auto c = getChildByTag(tag)) removeChild(c.get(), doCleanup);
}

void Node::removeChildByName(const std::string& name, bool doCleanup) {
    if (auto c = getChildByName(name)) removeChild(c.get(), doCleanup);
}

void Node::removeAllChildren(bool doCleanup) {
    if (!_children.empty()) Redraw::mark();
    // The copy serves two ends: listeners may edit _children during the loop, and each child lives
    // until it has been unlinked.
    auto children = _children;
    for (auto& c : children) {
        if (c->_running) c->onExit();
        if (doCleanup) c->cleanup();
        c->_parent = nullptr;
    }
    _children.clear();
}

void Node::removeFromParent(bool doCleanup) {
    if (!_parent) return;
    // The parent's list may hold the last reference, so this one keeps the node alive until the
    // call returns. shared_from_this() requires that the node is owned by a shared pointer.
    auto keep = shared_from_this();
    if (_isProtected) {
        _parent->removeProtectedChild(keep, doCleanup);
    } else {
        _parent->removeChild(this, doCleanup);
    }
}

// ---- lifecycle ---------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are visited, so that a child added by a listener enters through
    // insertChild() at once.
    _running = true;
    syncPause();
    auto parts = _protectedChildren;
    // The list is a copy, and a listener may have removed this child or entered it already. Both
    // tests are needed to avoid entering a foreign node or entering one twice.
    for (auto& c : parts)
        if (c->_parent == this && !c->_running) c->onEnter();
    auto children = getChildren();
    for (auto& c : children)
        if (c->_parent == this && !c->_running) c->onEnter();
    // Told after the subtree has entered, while onExit() tells its listeners before the subtree
    // leaves. In both cases a listener finds the children still attached and running.
    notify(NodeEvent::Enter);
}

void Node::onExit() {
    notify(NodeEvent::Exit);
    _running = false;
    syncPause();
    auto children = getChildren();
    for (auto& c : children)
        if (c->_parent == this && c->_running) c->onExit();
    auto parts = _protectedChildren;
    for (auto& c : parts)
        if (c->_parent == this && c->_running) c->onExit();
}

// Drops the actions, timers and update callback of the whole subtree without unlinking anything. A
// node used again afterwards must register its callbacks anew.
void Node::cleanup() {
    if (_hasTimersOrActions) {
        stopAllActions();
        unscheduleAllCallbacks();
    }
    notify(NodeEvent::Cleanup);
    auto children = _children;
    for (auto& c : children) c->cleanup();
    auto parts = _protectedChildren;
    for (auto& c : parts) c->cleanup();
}

int Node::addNodeEventListener(std::function<void(NodeEvent)> fn) {
    // Ids count up and are not reused, so removing with an old id cannot hit a newer listener.
    int id = _nextListenerId++;
    _listeners.push_back({id, std::move(fn)});
    return id;
}

void Node::removeNodeEventListener(int id) {
    _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(), [id](auto& l) { return l.id == id; }),
                     _listeners.end());
}

void Node::notify(NodeEvent e) {
    if (_listeners.empty()) return;
    // A listener may release the last outside reference to this node. The weak lock yields null
    // instead of throwing when no shared pointer owns the node.
    auto keep = weak_from_this().lock();
    auto listeners = _listeners;  // a listener may remove itself
    // Runs from the copy: a listener added during the round hears the next event first, and one
    // removed during the round may still be called once.
    for (auto& l : listeners) guardedCall([&] { l.fn(e); });
}

// ---- update slot, actions, timers --------------------------------------------------------------

void Node::setUpdateCallback(std::function<void(float)> fn, FramePlan plan) {
    // An empty function means unregister; the plan is then ignored.
    if (!fn) {
        if (_hasUpdate) scheduler()->unscheduleUpdate(this);
        _hasUpdate = false;
        return;
    }
    _hasTimersOrActions = true;
    _hasUpdate = true;
    // The current pause state goes along, so a callback set on a paused node does not start out
    // running.
    scheduler()->scheduleUpdate(this, std::move(fn), isEffectivelyPaused(), weak_from_this(), std::move(plan));
}

std::shared_ptr<Action> Node::runAction(std::shared_ptr<Action> action) {
    if (!action) return nullptr;
    // Must be set, or cleanup(), the destructor and syncPause() would pass over the new action.
    _hasTimersOrActions = true;
    actionManager()->addAction(action, this, isEffectivelyPaused());
    return action;
}

void Node::stopAction(const std::shared_ptr<Action>& action) {
    // The target check keeps a node from stopping an action that runs on another one.
    if (action && action->getTarget() == this) actionManager()->removeAction(action.get());
}

void Node::stopActionByTag(int tag) {
    if (_hasTimersOrActions) actionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (_hasTimersOrActions) actionManager()->removeAllActionsByTag(tag, this);
}

void Node::stopAllActions() {
    if (_hasTimersOrActions) actionManager()->removeAllActionsFromTarget(this);
}

std::shared_ptr<Action> Node::getActionByTag(int tag) const {
    return _hasTimersOrActions ? actionManager()->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    return _hasTimersOrActions ? actionManager()->getNumberOfRunningActionsInTarget(this) : 0;
}

TimerId Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay) {
    _hasTimersOrActions = true;
    return scheduler()->schedule(std::move(fn), this, interval, repeat, delay, isEffectivelyPaused(), weak_from_this());
}

TimerId Node::scheduleOnce(std::function<void(float)> fn, float delay) {
    _hasTimersOrActions = true;
    return scheduler()->scheduleOnce(std::move(fn), this, delay, isEffectivelyPaused(), weak_from_this());
}

void Node::unschedule(TimerId id) { scheduler()->unschedule(id); }

void Node::unscheduleAllCallbacks() {
    if (!_hasTimersOrActions) return;
    scheduler()->unscheduleAllForTarget(this);
    // The update callback is removed together with the timers, so its flag has to follow.
    // _hasTimersOrActions stays set because actions may still be there.
    _hasUpdate = false;
}

void Node::pause() {
    _paused = true;
    syncPause();
}

void Node::resume() {
    // Clears the node's own flag, which need not be enough to run again: syncPause() decides by
    // isEffectivelyPaused().
    _paused = false;
    syncPause();
}

void Node::syncPause() {
    if (!_hasTimersOrActions) return;
    if (isEffectivelyPaused()) {
        scheduler()->pauseTarget(this);
        actionManager()->pauseTarget(this);
    } else {
        scheduler()->resumeTarget(this);
        actionManager()->resumeTarget(this);
    }
}

// ---- drawing -----------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, const DrawInherit& inherit) {
    // Returning here skips the whole subtree, so a visible child of a hidden node is not drawn
    // either.
    if (!_visible) return;
    AffineTransform t = parentTransform * getNodeToParentTransform();
    uint8_t opacity = mulChannel(_opacity, inherit.opacity);
    Color3B color = mulColor(_color, inherit.color);
    DrawInherit down = inheritFor(inherit);
    // A node's own parts always look as the node does, whatever it cascades to its children.
    const DrawInherit asSelf{opacity, color};
    // The loops below index _children directly, so the order has to be right before the first one
    // starts.
    sortChildrenIfNeeded();
    size_t i = 0, p = 0;
    if (!_protectedChildren.empty()) {
        const auto& parts = getProtectedChildren();
        // Protected parts below zero come first. When there are none, p stays 0 and the later loop
        // over them does nothing.
        for (; p < parts.size() && parts[p]->_localZOrder < 0; ++p) parts[p]->visit(renderer, t, asSelf);
    }
    // Both loops stop at the first z of 0 or more and resume after draw(). With children at -1, 0
    // and 2 and a part at 0, the order is child -1, the node, the part, child 0, child 2.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) _children[i]->visit(renderer, t, down);
    draw(renderer, t, opacity, color);
    for (; p < _protectedChildren.size(); ++p) _protectedChildren[p]->visit(renderer, t, asSelf);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, t, down);
}

// A plain node has no picture of its own; subclasses override this.
void Node::draw(Renderer&, const AffineTransform&, uint8_t, Color3B) {}

// ---- Layer, Scene, LayerColor ------------------------------------------------------------------

Layer::Layer() {
    setAnchorPoint({0, 0});
    // Without a Director the size keeps its default. It is read once here, not tracked afterwards.
    if (Director* d = Director::peekInstance()) setContentSize(d->getWinSize());
}

std::shared_ptr<Layer> Layer::create() { return std::shared_ptr<Layer>(new Layer()); }

Scene::Scene() {
    setAnchorPoint({0, 0});
    if (Director* d = Director::peekInstance()) setContentSize(d->getWinSize());
}

std::shared_ptr<Scene> Scene::create() { return std::shared_ptr<Scene>(new Scene()); }

std::shared_ptr<LayerColor> LayerColor::create(Color4B color) {
    Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    auto l = std::shared_ptr<LayerColor>(new LayerColor());
    // The colour is split into the node's colour and opacity, so whatever changes those on a node
    // also works on the fill.
    l->setColor(Color3B(color.r, color.g, color.b));
    l->setOpacity(color.a);
    l->setContentSize({width, height});
    return l;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, Color3B color) {
    Size s = getContentSize();
    // Corners run counter-clockwise from the origin in y-up space. The colour and opacity
    // arguments already include what was inherited in visit().
    Vec2 corners[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({s.width, s.height}), t.apply({0, s.height})};
    renderer.fillQuad(corners, Color4B(color, opacity));
}

}  // namespace eng
