// The scene-graph node: transform, colour, children in draw order, lifecycle hooks, and the actions
// and scheduled calls that belong to it.
//
// Nodes are shared objects made with create(). Parents own their children; everything else that
// refers to a node (callbacks, timers, actions) holds a weak handle and checks it. While one of a
// node's own callbacks runs, the caller holds a strong handle, so a node removed from inside its
// callback is destroyed only after the callback returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/FrameWait.h"
#include "eng/Math.h"
#include "eng/Redraw.h"

namespace eng {

class Action;
class Renderer;

enum class NodeEvent { Enter, Exit, Cleanup };

// What a parent hands its children while drawing: its displayed opacity and colour when it
// cascades them, else 255 and white.
struct DrawInherit {
    uint8_t opacity = 255;
    Color3B color = Color3B::WHITE;
};

using TimerId = uint64_t;
inline constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

class Node : public std::enable_shared_from_this<Node> {
public:
    static std::shared_ptr<Node> create();
    virtual ~Node();

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- transform -------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    Vec2 getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }

    // Anchor as a fraction of the content size; the position is where the anchor sits.
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return _anchor; }
    Vec2 getAnchorPointInPoints() const { return {_anchor.x * _contentSize.width, _anchor.y * _contentSize.height}; }

    virtual void setContentSize(Size s);
    Size getContentSize() const { return _contentSize; }

    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // The uniform scale; meaningful when both axes agree (returns x).
    float getScale() const { return _scaleX; }

    // Degrees, clockwise positive.
    void setRotation(float degrees);
    float getRotation() const { return _rotation; }

    // Horizontal foreshortening of a card turning about its vertical axis: 1 flat, 0 edge-on,
    // negative when the far side faces the viewer. Multiplies the x scale when drawing.
    void setFlipScale(float f);
    float getFlipScale() const { return _flipScale; }

    // --- appearance ------------------------------------------------------------------------
    virtual void setVisible(bool v) {
        if (v == _visible) return;
        _visible = v;
        Redraw::mark();
    }
    bool isVisible() const { return _visible; }
    // Visible itself and every ancestor too.
    bool isVisibleInTree() const;

    virtual void setOpacity(uint8_t o) {
        if (o == _opacity) return;
        _opacity = o;
        Redraw::mark();
    }
    uint8_t getOpacity() const { return _opacity; }
    // Own opacity times what cascading ancestors hand down.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool on) {
        if (on == _cascadeOpacity) return;
        _cascadeOpacity = on;
        Redraw::mark();
    }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }

    virtual void setColor(Color3B c) {
        if (c == _color) return;
        _color = c;
        Redraw::mark();
    }
    Color3B getColor() const { return _color; }
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool on) {
        if (on == _cascadeColor) return;
        _cascadeColor = on;
        Redraw::mark();
    }
    bool isCascadeColorEnabled() const { return _cascadeColor; }

    // --- identity --------------------------------------------------------------------------
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }

    // --- children --------------------------------------------------------------------------
    // Equal z-orders keep the order of arrival; changing a child's z-order makes it the newest of
    // its new z.
    // Every form ends in the virtual addChild(child, z), so a container can put children
    // elsewhere (a scroll view into its inner container); such a class adds `using Node::addChild`.
    void addChild(const std::shared_ptr<Node>& child);
    virtual void addChild(const std::shared_ptr<Node>& child, int localZOrder);
    void addChild(const std::shared_ptr<Node>& child, int localZOrder, int tag);
    void addChild(const std::shared_ptr<Node>& child, int localZOrder, const std::string& name);

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    uint64_t getOrderOfArrival() const { return _orderOfArrival; }

    // Children in draw order (z, then arrival). Do not add or remove children while iterating
    // this reference; iterate a copy instead.
    const std::vector<std::shared_ptr<Node>>& getChildren() const;
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }

    std::shared_ptr<Node> getChildByTag(int tag) const;
    std::shared_ptr<Node> getChildByName(const std::string& name) const;
    // Depth-first in draw order, this node excluded.
    std::shared_ptr<Node> findDescendantByName(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> findDescendant(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(findDescendantByName(name));
    }

    // Removing with cleanup stops the node's actions and scheduled calls, and those of its
    // whole subtree.
    // Like addChild, every form ends in the virtual removeChild(Node*, bool), so a container can
    // take children out of where it put them.
    void removeChild(const std::shared_ptr<Node>& child, bool cleanup = true);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);

    // --- lifecycle -------------------------------------------------------------------------
    // Running means attached to the running scene. Actions and scheduled calls of a node that is
    // not running are paused and resume when it enters.
    bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and scheduled calls of this node and its subtree.
    virtual void cleanup();

    // Outside objects can follow a node's enter, exit and cleanup. Returns an id for removal.
    int addNodeEventListener(std::function<void(NodeEvent)> fn);
    void removeNodeEventListener(int id);

    // --- per-frame update slot -------------------------------------------------------------
    // One slot per node; setting it again replaces it, an empty function clears it. Called with
    // the frame's delta while the node runs.
    // With a plan, the slot asks for frames only as the plan says (see Scheduler::scheduleUpdate).
    void setUpdateCallback(std::function<void(float)> fn, FramePlan plan = {});
    bool hasUpdateCallback() const { return _hasUpdate; }

    // --- actions ---------------------------------------------------------------------------
    // Starts the action on this node at once; its first step comes with the next frame.
    std::shared_ptr<Action> runAction(std::shared_ptr<Action> action);
    void stopAction(const std::shared_ptr<Action>& action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    std::shared_ptr<Action> getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduled calls -------------------------------------------------------------------
    // First call after `delay` when positive, else after one `interval`; never in the current
    // frame. `repeat` is how many calls in all (kRepeatForever for no end).
    TimerId schedule(std::function<void(float)> fn, float interval, unsigned repeat = kRepeatForever, float delay = 0);
    // One call after `delay` seconds; 0 means the next frame.
    TimerId scheduleOnce(std::function<void(float)> fn, float delay);
    void unschedule(TimerId id);
    void unscheduleAllCallbacks();

    // Pauses or resumes this node's actions, scheduled calls and update slot (not its children's);
    // what is started while paused waits too. A paused node stays paused across exit and enter.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }

    // --- coordinates -----------------------------------------------------------------------
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    // The same, with node points measured from the anchor point.
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    // The content rectangle in the parent's space (axis-aligned bounds).
    Rect getBoundingBox() const;

    // --- drawing ---------------------------------------------------------------------------
    // Draws this subtree: children below z 0, the node itself, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, const DrawInherit& inherit);
    // Draws the node itself with its full transform (node space to output pixels).
    virtual void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color);

    // Shared handle to this node (nodes are always made by create()).
    template <class T = Node>
    std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

    // --- protected children ------------------------------------------------------------------
    // Parts a node draws as its own (a button's pictures and title, an image view's sprite): they
    // take part in drawing, enter/exit and clean-up like children, but are not in getChildren(),
    // are not found by name lookups and are not cloned with the node.
    void addProtectedChild(const std::shared_ptr<Node>& child, int localZOrder = 0);
    void removeProtectedChild(const std::shared_ptr<Node>& child, bool cleanup = true);
    void removeAllProtectedChildren(bool cleanup = true);
    const std::vector<std::shared_ptr<Node>>& getProtectedChildren() const;

protected:
    Node();
    // Computes the inherited draw values for this node's children.
    DrawInherit inheritFor(const DrawInherit& fromParent) const;
    void sortChildrenIfNeeded() const;
    void markTransformDirty() { _transformDirty = true; }

private:
    void insertChild(const std::shared_ptr<Node>& child, int z, bool isProtected = false);
    void detachChild(size_t index, bool cleanup);
    void notify(NodeEvent e);
    bool isEffectivelyPaused() const { return !_running || _paused; }
    void syncPause();

    Vec2 _position;
    Vec2 _anchor;
    Size _contentSize;
    float _scaleX = 1, _scaleY = 1;
    float _rotation = 0;
    float _flipScale = 1;
    mutable AffineTransform _transform;
    mutable bool _transformDirty = true;

    bool _visible = true;
    uint8_t _opacity = 255;
    Color3B _color = Color3B::WHITE;
    bool _cascadeOpacity = false;
    bool _cascadeColor = false;

    int _tag = -1;
    std::string _name;

    int _localZOrder = 0;
    uint64_t _orderOfArrival = 0;
    mutable std::vector<std::shared_ptr<Node>> _children;
    mutable bool _reorderDirty = false;
    mutable std::vector<std::shared_ptr<Node>> _protectedChildren;
    mutable bool _protectedReorderDirty = false;
    Node* _parent = nullptr;
    bool _isProtected = false;

    bool _running = false;
    bool _paused = false;
    bool _hasUpdate = false;
    bool _hasTimersOrActions = false;

    struct Listener {
        int id;
        std::function<void(NodeEvent)> fn;
    };
    std::vector<Listener> _listeners;
    int _nextListenerId = 1;
};

// A full-screen container; its content size is the visible design size and its anchor is the
// bottom left.
class Layer : public Node {
public:
    static std::shared_ptr<Layer> create();

protected:
    Layer();
};

// The root of what is shown; one runs at a time (see Director).
class Scene : public Node {
public:
    static std::shared_ptr<Scene> create();

protected:
    Scene();
};

// A layer filled with one colour (its opacity is the node opacity).
class LayerColor : public Layer {
public:
    static std::shared_ptr<LayerColor> create(Color4B color);
    static std::shared_ptr<LayerColor> create(Color4B color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) override;

protected:
    LayerColor() = default;
};

}  // namespace eng
