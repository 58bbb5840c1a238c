// Touch and key input: listeners bound to nodes (asked top-most first, as drawn) or given fixed
// priorities, and the dispatcher that routes one touch at a time and key presses to them.
//
// Listeners are shared objects made with create(); the dispatcher holds them while registered.
// Their callbacks should capture their node raw or weakly: a listener that holds its own node
// keeps it alive for ever (a node's listeners go away when the node is destroyed).
//
// Hit-testing is the listener's business: onTouchBegan gets every touch that reaches it and
// answers whether it claims it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "eng/Math.h"

namespace eng {

class Node;

// One finger (or the mouse with its button held), in design coordinates.
class Touch {
public:
    Touch() = default;
    Touch(int id, Vec2 start) : _id(id), _start(start), _previous(start), _location(start) {}

    int getId() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    // The last step: location minus previous location.
    Vec2 getDelta() const { return _location - _previous; }

    // The old location becomes the previous one.
    void moveTo(Vec2 p) {
        _previous = _location;
        _location = p;
    }

private:
    int _id = 0;
    Vec2 _start;
    Vec2 _previous;
    Vec2 _location;
};

enum class KeyCode {
    Unknown,
    // Escape on desktop, the back button of a phone.
    Back,
    Enter,
    Space,
    Backspace,
    Tab,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    // Letters and digits are contiguous so they can be computed from the first one.
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
};

class EventListener {
public:
    enum class Type { TouchOneByOne, Keyboard };

    virtual ~EventListener() = default;
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    Type getType() const { return _type; }

    // A disabled listener is passed over, also by a touch it claimed earlier.
    void setEnabled(bool on) { _enabled = on; }
    bool isEnabled() const { return _enabled; }
    bool isPaused() const { return _paused; }
    bool isRegistered() const { return _registration != 0; }

    // The node of a scene-graph listener; null for a fixed-priority one.
    Node* getSceneGraphNode() const { return _node; }
    // 0 for a scene-graph listener.
    int getFixedPriority() const { return _fixedPriority; }

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;

    Type _type;
    bool _enabled = true;
    bool _paused = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    // Fresh for every registration, so a touch claimed before a remove-and-add is not resumed.
    uint64_t _registration = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static std::shared_ptr<EventListenerTouchOneByOne> create();

    // Returns true to claim the touch: only claimers hear of its moves, end or cancel. Without
    // this callback the listener never claims.
    std::function<bool(Touch&)> onTouchBegan;
    std::function<void(Touch&)> onTouchMoved;
    std::function<void(Touch&)> onTouchEnded;
    std::function<void(Touch&)> onTouchCancelled;

    // A swallowing listener that claims a touch keeps it from every listener below.
    void setSwallowTouches(bool on) { _swallow = on; }
    bool isSwallowTouches() const { return _swallow; }

protected:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

private:
    bool _swallow = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static std::shared_ptr<EventListenerKeyboard> create();

    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;

protected:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

// Order in which listeners are asked: fixed negative priorities (ascending), then the listeners
// of the running scene's nodes from the top-most down (the reverse of drawing), then fixed
// positive priorities (ascending). Equal priorities, and listeners of one node, go in the order
// they were added.
//
// Listeners added during a dispatch are first asked by the next one; listeners removed during a
// dispatch are not called again. A node is held alive while its listener's callback runs.
class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The listener is asked only while the node runs and, for touches, is visible with all its
    // ancestors. Adding a listener that is already registered, or to no node, is a logic error.
    void addEventListenerWithSceneGraphPriority(const std::shared_ptr<EventListener>& listener, Node* node);
    // `priority` must not be 0 (that is where the scene graph goes).
    void addEventListenerWithFixedPriority(const std::shared_ptr<EventListener>& listener, int priority);

    // Raw pointers let a callback remove its own listener without holding it.
    void removeEventListener(EventListener* listener);
    void removeEventListener(const std::shared_ptr<EventListener>& listener) { removeEventListener(listener.get()); }
    void removeListenersForNode(Node* node);
    // Also forgets a touch in progress, without telling its claimers.
    void removeAllListeners();

    // Paused listeners are passed over like disabled ones; `recursive` includes the subtree.
    void pauseListenersForNode(Node* node, bool recursive = false);
    void resumeListenersForNode(Node* node, bool recursive = false);

    // A disabled dispatcher ignores input; disabling it cancels a touch in progress.
    void setEnabled(bool on);
    bool isEnabled() const { return _enabled; }

    // --- input (one touch at a time, id 0; points in design coordinates) --------------------
    // A touch that begins while another is down cancels the old one first.
    void dispatchTouchBegan(Vec2 location);
    void dispatchTouchMoved(Vec2 location);
    void dispatchTouchEnded(Vec2 location);
    void dispatchTouchCancelled();
    bool isTouchActive() const { return _touchActive; }

    // Every enabled key listener of a running node (visible or not) and every fixed one.
    void dispatchKey(KeyCode key, bool pressed);

private:
    struct Entry {
        std::shared_ptr<EventListener> listener;
        uint64_t registration;
    };
    struct Claim {
        std::weak_ptr<EventListener> listener;
        uint64_t registration;
    };

    void add(const std::shared_ptr<EventListener>& listener, Node* node, int priority);
    static void forget(EventListener& l);
    std::vector<Entry> collect(EventListener::Type type, bool touch) const;
    void finishTouch(bool cancelled);
    void setPaused(Node* node, bool paused, bool recursive);
    // Whether the listener may be called now; fills `keep` with its node, held for the call.
    static bool usable(const EventListener& l, uint64_t registration, bool needVisible, std::shared_ptr<Node>& keep);

    std::vector<std::shared_ptr<EventListener>> _listeners;  // in order of registration
    uint64_t _nextRegistration = 1;
    bool _enabled = true;

    bool _touchActive = false;
    uint64_t _touchSerial = 0;  // changes with every began, so callbacks can tell a new touch
    Touch _touch;
    std::vector<Claim> _claimers;  // in the order they claimed
};

}  // namespace eng
