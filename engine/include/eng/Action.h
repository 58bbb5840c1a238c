// Actions change a node over time and are run by the ActionManager. An action object runs on one
// node at a time; make a new one (or clone()) to run the same change elsewhere.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "eng/FrameWait.h"
#include "eng/Node.h"

namespace eng {

class Action : public std::enable_shared_from_this<Action> {
public:
    virtual ~Action() = default;

    // Called once when the action starts on a node; records the node's starting values.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is stopped.
    virtual void stop();
    // Advances by dt seconds of the frame clock.
    virtual void step(float dt) = 0;
    // Sets the action's progress, 0 (start) to 1 (end).
    virtual void update(float t);
    virtual bool isDone() const = 0;
    virtual std::shared_ptr<Action> clone() const = 0;
    // How long from now the action changes nothing on its target (a wait); 0 for one that may
    // change it with every step. The frame loop sleeps until the soonest of them.
    virtual double secondsUntilChange() const { return 0; }

    Node* getTarget() const { return _target; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

    // True once the action (or the composite running it) was stopped from outside; a composite
    // checks it after every inner step, so a callback that stops it ends the step at once.
    bool isCancelled() const { return _cancelled || (_owner && _owner->isCancelled()); }

protected:
    friend class ActionManager;
    // Composites run inner actions on their own target and under their own cancellation.
    static void adopt(Action* inner, Action* owner) { inner->_owner = owner; }
    static void startInner(Action* inner, Action* owner, Node* target) {
        inner->_owner = owner;
        inner->_cancelled = false;
        inner->startWithTarget(target);
    }
    Node* _target = nullptr;
    Action* _owner = nullptr;
    int _tag = -1;
    bool _cancelled = false;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }

protected:
    float _duration = 0;
};

// Runs over a duration: progress is the elapsed time over the duration.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return _elapsed; }

protected:
    explicit ActionInterval(float duration);
    double _elapsed = 0;
    bool _finished = false;
};

// Happens at once, on the first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _done; }

protected:
    bool _done = false;
};

// Runs the actions of every node. Actions are stepped in the order they were started on a node;
// an action started while the manager steps takes its first step in the next frame.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(std::shared_ptr<Action> action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // Removing an action that runs ends it with stop(), as finishing does.
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    // For a node being destroyed: its actions go without stop(), which would reach a half-gone node.
    void forgetTarget(Node* target);

    std::shared_ptr<Action> getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    // The soonest any action of a node that is not paused changes its target (0 for one that
    // moves, or has not taken its first step); FrameWait::kNever without such actions.
    double secondsUntilChange() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::weak_ptr<Node> handle;
        std::vector<std::shared_ptr<Action>> actions;
        std::vector<std::shared_ptr<Action>> pending;  // started while stepping
        size_t slot = 0;                               // its place in `_order`
        bool paused = false;
        bool dirty = false;
        bool removed = false;  // out of the map; its place in the order is emptied
    };
    static void cancel(Element& el, std::shared_ptr<Action>& action, bool callStop);
    void compact(Element& el);
    void dropElement(const Node* target);
    // Closes the emptied places of the order and drops the nodes marked removed, keeping the
    // order of the others.
    void compactOrder();

    // Lookup by node, and the order in which nodes got their first action (the stepping order).
    // A node that goes empties its place at once and the places are closed in one pass once
    // they are many, so taking down a scene of many nodes is not quadratic.
    std::unordered_map<const Node*, std::shared_ptr<Element>> _elements;
    std::vector<std::shared_ptr<Element>> _order;
    size_t _holes = 0;
    bool _updating = false;
};

}  // namespace eng
