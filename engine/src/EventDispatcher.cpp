/*
 * Keeps one list of touch and keyboard listeners and calls them in priority order when the engine
 * reports input. Each press or key first takes a sorted snapshot of the list through collect(),
 * then checks every entry again with usable() just before its callback, because earlier callbacks
 * may remove, pause or re-add listeners. A touch is a small state machine: began gathers the
 * claimers, moved goes to those alone, and ended or cancelled closes it through finishTouch().
 * Registration numbers and the touch serial are what let a running loop notice that the state
 * changed under it.
 */
#include "eng/EventDispatcher.h"

#include "eng/CallbackGuard.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "eng/Director.h"
#include "eng/Node.h"

namespace eng {

std::shared_ptr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return std::shared_ptr<EventListenerTouchOneByOne>(new EventListenerTouchOneByOne());
}

std::shared_ptr<EventListenerKeyboard> EventListenerKeyboard::create() {
    return std::shared_ptr<EventListenerKeyboard>(new EventListenerKeyboard());
}

// Listener callbacks may own nodes whose destructors come back here, so listeners leave the list
// before they are released.
EventDispatcher::~EventDispatcher() { removeAllListeners(); }

// ---- registration ------------------------------------------------------------------------------

void EventDispatcher::addEventListenerWithSceneGraphPriority(const std::shared_ptr<EventListener>& listener,
                                                             Node* node) {
    if (!listener) return;
    // A null listener is ignored, but a missing node throws, since without a node the listener
    // would be treated as a fixed-priority one of priority 0.
    if (!node) throw std::logic_error("EventDispatcher: a scene-graph listener needs a node");
    add(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(const std::shared_ptr<EventListener>& listener, int priority) {
    if (!listener) return;
    if (priority == 0) throw std::logic_error("EventDispatcher: fixed priority 0 is the scene graph's");
    add(listener, nullptr, priority);
}

void EventDispatcher::add(const std::shared_ptr<EventListener>& listener, Node* node, int priority) {
    // A non-zero registration marks a listener as being in a list. Its node, priority and pause
    // state live in the listener itself, so it can hold one registration at a time and must be
    // removed before it is added again.
    if (listener->_registration) throw std::logic_error("EventDispatcher: the listener is already registered");
    listener->_node = node;
    listener->_fixedPriority = priority;
    listener->_paused = false;
    // Each registration gets a new number, even for the same object. A listener removed and added
    // again during a dispatch therefore no longer matches the number in the snapshot and is not
    // called by that dispatch.
    listener->_registration = _nextRegistration++;
    _listeners.push_back(listener);
}

// Returns the listener to its unregistered state, so it can be added again and so usable() rejects
// entries that still carry its old number.
void EventDispatcher::forget(EventListener& l) {
    l._registration = 0;
    l._node = nullptr;
    l._fixedPriority = 0;
    l._paused = false;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_registration) return;
    auto it = std::find_if(_listeners.begin(), _listeners.end(), [&](const auto& l) { return l.get() == listener; });
    if (it == _listeners.end()) return;
    // Holds the listener until the end of the function. Erasing may drop the last owner, and its
    // destructor can release captured nodes that call back into this class, so that must happen
    // after the list is whole again.
    std::shared_ptr<EventListener> hold = std::move(*it);
    _listeners.erase(it);
    forget(*hold);
}

void EventDispatcher::removeListenersForNode(Node* node) {
    if (!node || _listeners.empty()) return;
    std::vector<std::shared_ptr<EventListener>> removed;
    // Compacts in one pass and keeps the order. With listeners on nodes A, B, A and A being
    // removed, B moves to slot 0, kept ends at 1 and the two emptied slots behind it are erased.
    size_t kept = 0;
    for (size_t i = 0; i < _listeners.size(); ++i) {
        if (_listeners[i]->_node == node) {
            removed.push_back(std::move(_listeners[i]));
        } else {
            if (kept != i) _listeners[kept] = std::move(_listeners[i]);
            ++kept;
        }
    }
    _listeners.erase(_listeners.begin() + static_cast<std::ptrdiff_t>(kept), _listeners.end());
    for (auto& l : removed) forget(*l);
}

void EventDispatcher::removeAllListeners() {
    // The list is emptied before any listener is released, so a destructor that re-enters finds
    // nothing to remove. An active touch is dropped here without a cancel callback.
    auto all = std::move(_listeners);
    _listeners.clear();
    _claimers.clear();
    _touchActive = false;
    for (auto& l : all) forget(*l);
}

// Marks the listeners registered at this moment. One added to the same node later starts unpaused,
// because add() resets the flag.
void EventDispatcher::setPaused(Node* node, bool paused, bool recursive) {
    if (!node) return;
    for (auto& l : _listeners)
        if (l->_node == node) l->_paused = paused;
    if (recursive)
        for (const auto& c : node->getChildren()) setPaused(c.get(), paused, true);
}

void EventDispatcher::pauseListenersForNode(Node* node, bool recursive) { setPaused(node, true, recursive); }
void EventDispatcher::resumeListenersForNode(Node* node, bool recursive) { setPaused(node, false, recursive); }

void EventDispatcher::setEnabled(bool on) {
    // A claimer left without an end would stay pressed.
    if (!on && _enabled && _touchActive) finishTouch(true);
    // Set after the cancel callbacks have run, so the value asked for here wins over any change
    // they made to it.
    _enabled = on;
}

// ---- ordering ----------------------------------------------------------------------------------

bool EventDispatcher::usable(const EventListener& l, uint64_t registration, bool needVisible,
                             std::shared_ptr<Node>& keep) {
    // The number is compared first: it differs once the listener has been removed, or removed and
    // added again, since the snapshot. The caller's keep then holds the node alive for as long as
    // the callback runs.
    if (l._registration != registration || !l._enabled || l._paused) return false;
    // Fixed-priority listeners have no node, so the running and visibility tests do not apply to
    // them.
    if (!l._node) return true;
    // Fails while a node is being destroyed, before its destructor has removed its listeners.
    keep = l._node->weak_from_this().lock();
    if (!keep) return false;
    return keep->isRunning() && (!needVisible || keep->isVisibleInTree());
}

// Returns the listeners of one type in calling order: negative priorities, then scene-graph
// listeners from front to back, then positive priorities. Priorities 5, -1 and -3 plus one node
// listener come out as -3, -1, node, 5.
std::vector<EventDispatcher::Entry> EventDispatcher::collect(EventListener::Type type, bool touch) const {
    std::vector<Entry> negative, positive;
    std::unordered_map<const Node*, std::vector<Entry>> byNode;
    for (const auto& l : _listeners) {
        if (l->_type != type) continue;
        Entry e{l, l->_registration};
        if (l->_node)
            byNode[l->_node].push_back(std::move(e));
        else
            (l->_fixedPriority < 0 ? negative : positive).push_back(std::move(e));
    }
    auto byPriority = [](const Entry& a, const Entry& b) {
        return a.listener->_fixedPriority < b.listener->_fixedPriority;
    };
    // Stable, so listeners of equal priority keep the order in which they were registered.
    std::stable_sort(negative.begin(), negative.end(), byPriority);
    std::stable_sort(positive.begin(), positive.end(), byPriority);

    std::vector<Entry> out = std::move(negative);
    Director* director = Director::peekInstance();
    // Without a running scene, and for nodes that are not part of it, scene-graph listeners are
    // left out of the result.
    std::shared_ptr<Scene> scene = director ? director->getRunningScene() : nullptr;
    if (scene && !byNode.empty()) {
        size_t left = byNode.size();
        // The reverse of drawing: children at z >= 0 from the last, the node, then those below it.
        auto visit = [&](auto& self, const Node* n) -> void {
            // left counts the nodes with listeners not yet met, which ends the walk early once all
            // are found. For touches a hidden node cuts off its whole subtree; for keys visibility
            // is not looked at.
            if (left == 0 || (touch && !n->isVisible())) return;
            const auto& children = n->getChildren();
            size_t i = children.size();
            // Relies on the children being in ascending z order. For z values -1, 0 and 2 the
            // visits are 2, 0, the node itself, then -1 from the second loop.
            for (; i > 0 && children[i - 1]->getLocalZOrder() >= 0; --i) self(self, children[i - 1].get());
            if (auto it = byNode.find(n); it != byNode.end()) {
                for (auto& e : it->second) out.push_back(std::move(e));
                --left;
            }
            for (; i > 0; --i) self(self, children[i - 1].get());
        };
        visit(visit, scene.get());
    }
    out.insert(out.end(), std::make_move_iterator(positive.begin()), std::make_move_iterator(positive.end()));
    return out;
}

// ---- touches -----------------------------------------------------------------------------------
// Callbacks are copied before the call so that one may replace itself, and get a copy of the touch
// so that a nested dispatch cannot change it under them. A serial tells a loop that a callback
// ended the touch or began another.

void EventDispatcher::dispatchTouchBegan(Vec2 location) {
    if (!_enabled) return;
    // A press that arrives while another is active cancels the old one first, so its claimers get
    // their closing callback.
    if (_touchActive) finishTouch(true);
    _touchActive = true;
    _touch = Touch(0, location);
    _claimers.clear();
    const uint64_t serial = ++_touchSerial;

    for (const auto& e : collect(EventListener::Type::TouchOneByOne, true)) {
        if (!_touchActive || _touchSerial != serial) break;
        std::shared_ptr<Node> keep;
        if (!usable(*e.listener, e.registration, true, keep)) continue;
        auto& tl = static_cast<EventListenerTouchOneByOne&>(*e.listener);
        auto began = tl.onTouchBegan;
        if (!began) continue;
        Touch t = _touch;
        // A listener claims the touch by returning true, but the claim counts only if the same
        // touch is still active afterwards. If it is not, continue leads to the check at the top
        // of the loop, which stops it.
        if (!guardedCall([&] { return began(t); }) || !_touchActive || _touchSerial != serial) continue;
        // The claim holds a weak reference, so it does not keep a removed listener alive, and the
        // number lets later events recognise a stale claim.
        _claimers.push_back({e.listener, e.registration});
        // A swallowing listener that claimed the touch hides it from the ones behind it. One that
        // declined does not.
        if (tl.isSwallowTouches()) break;
    }
}

void EventDispatcher::dispatchTouchMoved(Vec2 location) {
    if (!_enabled || !_touchActive) return;
    _touch.moveTo(location);
    const uint64_t serial = _touchSerial;
    // Iterates over a copy, because a callback can end the touch and empty _claimers.
    auto claimers = _claimers;
    for (const auto& c : claimers) {
        if (!_touchActive || _touchSerial != serial) break;
        auto l = c.listener.lock();
        std::shared_ptr<Node> keep;
        // Visibility is not required here or in finishTouch(), so a claimer whose node was hidden
        // during the touch still gets its moves and its end.
        if (!l || !usable(*l, c.registration, false, keep)) continue;
        auto moved = static_cast<EventListenerTouchOneByOne&>(*l).onTouchMoved;
        Touch t = _touch;
        if (moved) guardedCall([&] { moved(t); });
    }
}

void EventDispatcher::dispatchTouchEnded(Vec2 location) {
    if (!_enabled || !_touchActive) return;
    _touch.moveTo(location);
    finishTouch(false);
}

void EventDispatcher::dispatchTouchCancelled() {
    if (!_enabled || !_touchActive) return;
    finishTouch(true);
}

void EventDispatcher::finishTouch(bool cancelled) {
    // The touch is over before anyone hears of it, so a callback may begin the next one.
    auto claimers = std::move(_claimers);
    _claimers.clear();
    _touchActive = false;
    // A callback may begin a new touch and overwrite _touch, so the finished one is copied. This
    // loop has no serial check for the same reason: the remaining claimers must still hear of the
    // end.
    const Touch touch = _touch;
    for (const auto& c : claimers) {
        auto l = c.listener.lock();
        std::shared_ptr<Node> keep;
        if (!l || !usable(*l, c.registration, false, keep)) continue;
        auto& tl = static_cast<EventListenerTouchOneByOne&>(*l);
        auto fn = cancelled ? tl.onTouchCancelled : tl.onTouchEnded;
        Touch t = touch;
        if (fn) guardedCall([&] { fn(t); });
    }
}

// ---- keys --------------------------------------------------------------------------------------

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!_enabled) return;
    for (const auto& e : collect(EventListener::Type::Keyboard, false)) {
        // Checked before each listener, so a key callback that disables the dispatcher silences
        // the rest.
        if (!_enabled) break;
        std::shared_ptr<Node> keep;
        if (!usable(*e.listener, e.registration, false, keep)) continue;
        auto& kl = static_cast<EventListenerKeyboard&>(*e.listener);
        auto fn = pressed ? kl.onKeyPressed : kl.onKeyReleased;
        if (fn) guardedCall([&] { fn(key); });
    }
}

}  // namespace eng
