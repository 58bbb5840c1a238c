/*
 * Runs the actions attached to nodes and supplies the timing base classes they build on. Each node
 * with actions has one Element, found by pointer in _elements and stepped in the sequence of
 * _order. addAction starts an action at once, update() steps it until it is done, and then stops
 * it and drops it. Callbacks may add or remove actions while update() is looping, so during that
 * time removals only set _cancelled and additions wait in pending. compact() and compactOrder()
 * apply both once the loop is over.
 */
#include "eng/Action.h"

#include <algorithm>

namespace eng {

namespace {
// Frame deltas are summed in floating point; an action of 1 s must end after sixty 1/60 s frames.
constexpr double kEndEpsilon = 1e-6;
}  // namespace

void Action::startWithTarget(Node* target) { _target = target; }
void Action::stop() { _target = nullptr; }
void Action::update(float) {}

ActionInterval::ActionInterval(float duration) { _duration = std::max(0.0f, duration); }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0;
    _finished = false;
}

// Turns elapsed time into progress: 0.5 s into a 2 s action gives update(0.25). A duration of 0
// leaves t at 1, so such an action ends on its first step. The last update always receives exactly
// 1, while _elapsed keeps any overshoot, which RepeatForever carries into its next round.
void ActionInterval::step(float dt) {
    _elapsed += dt;
    float t = 1;
    if (_duration > 0 && _elapsed < _duration - kEndEpsilon) t = static_cast<float>(_elapsed / _duration);
    if (t >= 1) _finished = true;
    update(std::clamp(t, 0.0f, 1.0f));
}

bool ActionInterval::isDone() const { return _finished; }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    _done = true;
    update(1);
}

// ---- ActionManager -----------------------------------------------------------------------------

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

void ActionManager::addAction(std::shared_ptr<Action> action, Node* target, bool paused) {
    if (!action || !target) return;
    // `paused` counts only when the node gets its entry here; a node that already has one keeps
    // its current paused state.
    auto& slot = _elements[target];
    if (!slot) {
        slot = std::make_shared<Element>();
        slot->target = target;
        // The weak handle lets update() notice that the node has died. It is empty for a node not
        // yet owned by a shared_ptr, and update() would then discard the entry.
        slot->handle = target->weak_from_this();
        slot->paused = paused;
        slot->slot = _order.size();
        _order.push_back(slot);
    }
    // A finished or removed action still carries _cancelled, so it must be cleared for the same
    // object to run again.
    action->_owner = nullptr;
    action->_cancelled = false;
    // The stepping loop rereads actions.size() on every pass, so an action appended there would be
    // stepped in the frame that added it.
    if (_updating) {
        slot->pending.push_back(action);
    } else {
        slot->actions.push_back(action);
    }
    // Runs for pending actions too: start values are captured now, and removeAction can find the
    // action through its target.
    action->startWithTarget(target);
}

// Flags the action and leaves it in its list for compact() to erase. The flag is set before
// stop(), so a nested removal of the same action returns at once.
void ActionManager::cancel(Element& el, std::shared_ptr<Action>& action, bool callStop) {
    if (action->_cancelled) return;
    action->_cancelled = true;
    el.dirty = true;
    // Hold it: stop() may run code that drops the last other handle.
    std::shared_ptr<Action> keep = action;
    if (callStop && keep->getTarget()) keep->stop();
}

// Must not run while update() steps this element, as erasing would shift the indices it walks.
// Survivors keep their order and pending actions go behind them.
void ActionManager::compact(Element& el) {
    if (el.dirty) {
        el.actions.erase(
            std::remove_if(el.actions.begin(), el.actions.end(), [](const auto& a) { return a->_cancelled; }),
            el.actions.end());
        el.dirty = false;
    }
    for (auto& p : el.pending)
        if (!p->_cancelled) el.actions.push_back(p);
    el.pending.clear();
}

// The node's entry leaves the map at once, so a new node at the same address starts afresh, and
// its place in the order is emptied; an update that is stepping holds its own handle.
void ActionManager::dropElement(const Node* target) {
    auto it = _elements.find(target);
    if (it == _elements.end()) return;
    Element& el = *it->second;
    el.removed = true;
    // The slot index finds the place without a search; the comparison makes sure it still holds
    // this element.
    if (el.slot < _order.size() && _order[el.slot].get() == &el) {
        _order[el.slot].reset();
        ++_holes;
    }
    _elements.erase(it);
    // Compacts only when more than 16 places, and more than half of them all, are empty: 21 holes
    // in 40 places qualify, 20 in 40 do not. Never during an update, which walks _order by index.
    if (!_updating && _holes > 16 && _holes * 2 > _order.size()) compactOrder();
}

// Closes the gaps without changing the stepping order and rewrites each slot to match: [A, empty,
// B] becomes [A, B] and B's slot goes from 2 to 1.
void ActionManager::compactOrder() {
    size_t kept = 0;
    for (auto& el : _order) {
        if (!el || el->removed) continue;
        el->slot = kept;
        _order[kept++] = std::move(el);
    }
    _order.resize(kept);
    _holes = 0;
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->getTarget()) return;
    auto it = _elements.find(action->getTarget());
    if (it == _elements.end()) return;
    Element& el = *it->second;
    for (auto& a : el.actions) {
        if (a.get() == action) {
            cancel(el, a, true);
            break;
        }
    }
    for (auto& p : el.pending)
        if (p.get() == action) cancel(el, p, true);
    if (!_updating) {
        compact(el);
        if (el.actions.empty()) dropElement(el.target);
    }
}

// Removes only the first live match, looking at running actions before pending ones. The pending
// branch needs no compacting, since pending fills only during an update, which compacts at its
// end.
void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = _elements.find(target);
    if (it == _elements.end()) return;
    Element& el = *it->second;
    for (auto& a : el.actions) {
        if (a->_tag == tag && !a->_cancelled) {
            removeAction(a.get());
            return;
        }
    }
    for (auto& p : el.pending) {
        if (p->_tag == tag && !p->_cancelled) {
            cancel(el, p, true);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    auto it = _elements.find(target);
    if (it == _elements.end()) return;
    Element& el = *it->second;
    for (auto& a : el.actions)
        if (a->_tag == tag) cancel(el, a, true);
    for (auto& p : el.pending)
        if (p->_tag == tag) cancel(el, p, true);
    if (!_updating) {
        compact(el);
        if (el.actions.empty()) dropElement(el.target);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = _elements.find(target);
    if (it == _elements.end()) return;
    auto el = it->second;  // stop() may run code that changes the map
    // Dropped before the stop() calls, so an action that stop() adds to this node lands in a new
    // element and is not cancelled with the old ones.
    dropElement(target);
    for (auto& a : el->actions) cancel(*el, a, true);
    for (auto& p : el->pending) cancel(*el, p, true);
}

// Like removeAllActionsFromTarget, but the actions are discarded without their stop() being
// called.
void ActionManager::forgetTarget(Node* target) {
    auto it = _elements.find(target);
    if (it == _elements.end()) return;
    auto el = it->second;
    dropElement(target);
    for (auto& a : el->actions) cancel(*el, a, false);
    for (auto& p : el->pending) cancel(*el, p, false);
}

void ActionManager::removeAllActions() {
    // Iterates over a copy because stop() may change _order.
    auto order = _order;
    for (auto& el : order) {
        if (!el) continue;
        el->removed = true;
        for (auto& a : el->actions) cancel(*el, a, true);
        for (auto& p : el->pending) cancel(*el, p, true);
    }
    _elements.clear();
    // A running update still indexes _order up to its saved count, so the vector is left alone
    // then; the removed flags make it skip these elements.
    if (!_updating) {
        _order.clear();
        _holes = 0;
    }
}

std::shared_ptr<Action> ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = _elements.find(target);
    if (it == _elements.end()) return nullptr;
    for (auto& a : it->second->actions)
        if (a->_tag == tag && !a->_cancelled) return a;
    for (auto& a : it->second->pending)
        if (a->_tag == tag && !a->_cancelled) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = _elements.find(target);
    if (it == _elements.end()) return 0;
    size_t n = 0;
    for (auto& a : it->second->actions) n += !a->_cancelled;
    for (auto& a : it->second->pending) n += !a->_cancelled;
    return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& [node, el] : _elements) n += getNumberOfRunningActionsInTarget(node);
    return n;
}

// Returns how long the actions can go without a frame: 0 when one needs stepping now, kNever when
// none is live. Waits of 3 s and 1.5 s give 1.5.
double ActionManager::secondsUntilChange() const {
    double soonest = FrameWait::kNever;
    for (const auto& [node, el] : _elements) {
        if (el->removed || el->paused || el->handle.expired()) continue;
        for (const auto& a : el->pending)
            if (!a->_cancelled) return 0;
        for (const auto& a : el->actions) {
            if (a->_cancelled) continue;
            soonest = std::min(soonest, a->secondsUntilChange());
            if (soonest <= 0) return 0;
        }
    }
    return soonest;
}

// Does nothing for a node without an entry, so the pause is not remembered for actions added
// later.
void ActionManager::pauseTarget(Node* target) {
    auto it = _elements.find(target);
    if (it != _elements.end()) it->second->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = _elements.find(target);
    if (it != _elements.end()) it->second->paused = false;
}

void ActionManager::update(float dt) {
    _updating = true;
    // Nodes that get their first action during this loop are appended; they only have pending
    // actions, which start stepping next frame.
    const size_t count = _order.size();
    for (size_t n = 0; n < count; ++n) {
        // Own handle: a callback may drop this element and empty its place in _order.
        std::shared_ptr<Element> elp = _order[n];
        if (!elp) continue;
        Element& el = *elp;
        if (el.removed || el.paused) continue;
        // Keeps the node alive while its actions call out.
        std::shared_ptr<Node> hold = el.handle.lock();
        if (!hold) {
            // The node died without being removed here. Its map entry must go, or a new node at
            // the same address would inherit it.
            el.removed = true;
            _elements.erase(el.target);
            continue;
        }
        for (size_t i = 0; i < el.actions.size() && !el.removed; ++i) {
            std::shared_ptr<Action> a = el.actions[i];
            if (a->_cancelled) continue;
            a->step(dt);
            if (!a->_cancelled && a->isDone()) {
                // Marked before stop(), so lookups and removals made from there treat the action
                // as gone.
                a->_cancelled = true;
                el.dirty = true;
                a->stop();
            }
            // An action may pause its own node; the node's remaining actions then wait as well.
            if (el.paused) break;
        }
    }
    _updating = false;

    // Applies what the loop put off, then drops elements with nothing left to run.
    for (auto& el : _order) {
        if (!el || el->removed) continue;
        compact(*el);
        if (el->actions.empty()) {
            el->removed = true;
            _elements.erase(el->target);
        }
    }
    compactOrder();
}

}  // namespace eng
