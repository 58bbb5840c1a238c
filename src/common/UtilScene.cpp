// Util members that act on the scene: delayed runs, scheduler timers and touch binding.
#include <memory>

#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/Scheduler.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {
eng::Scheduler& scheduler() { return *eng::Director::getInstance()->getScheduler(); }
// Timers belong to the load that made them: its teardown cancels them.
const void* loadTarget() { return Runtime::peek(); }
}  // namespace

// The delay is an action of the node, so it ends when the node's actions are stopped. With a null
// node fn is dropped and null returned, so a caller that must have fn run has to check the node
// first, as registerKeyReleased does.
std::shared_ptr<eng::Action> Util::targetDelayRun(eng::Node* node, float delay, std::function<void()> fn,
                                                  std::optional<int> tag) {
    if (!node) return nullptr;
    auto action = eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create([fn = std::move(fn)] {
                                            if (fn) fn();
                                        }));
    if (tag) action->setTag(*tag);
    node->runAction(action);
    return action;
}

void Util::targetStopDelayRun(eng::Node* node, int tag) {
    if (node && node->getActionByTag(tag)) node->stopActionByTag(tag);
}

// Schedules a repeating timer that removes itself on its first tick. The returned id also works
// with removeTimer before that tick.
std::uint64_t Util::runOnce(float delay, std::function<void()> fn, std::weak_ptr<void> guard) {
    // The callback needs an id that schedule returns only after taking the callback, so both share
    // this cell, filled by the assignment.
    auto id = std::make_shared<eng::TimerId>(0);
    *id = scheduler().schedule(
        [id, fn = std::move(fn)](float) {
            // Removed before fn runs, so whatever fn does, this timer is already off the schedule.
            scheduler().unschedule(*id);
            if (fn) fn();
        },
        loadTarget(), delay, eng::kRepeatForever, 0, false, std::move(guard));
    return *id;
}

// With a count of 3, the ticks call onTick with 2 left, onTick with 1 left, then onEnd alone; a
// count of 1 goes straight to onEnd. onTick receives the nominal interval, not the time measured.
// Counts of 0 or less step past the zero test, so ticking goes on until removeTimer.
std::uint64_t Util::newTimer(float interval, int count, std::function<void(float, int)> onTick,
                             std::function<void()> onEnd, std::weak_ptr<void> guard) {
    auto id = std::make_shared<eng::TimerId>(0);
    auto left = std::make_shared<int>(count);
    *id = scheduler().schedule(
        [id, left, interval, onTick = std::move(onTick), onEnd = std::move(onEnd)](float) {
            --*left;
            if (*left != 0) {
                if (onTick) onTick(interval, *left);
                return;
            }
            scheduler().unschedule(*id);
            if (onEnd) onEnd();
        },
        loadTarget(), interval, eng::kRepeatForever, 0, false, std::move(guard));
    return *id;
}

void Util::removeTimer(std::uint64_t id) { scheduler().unschedule(id); }

// Answers the back key at most once per debounce period. The counter sits in the Runtime, so all
// listeners registered here share one lock.
void Util::registerKeyReleased(const KeyReleasedArgs& args) {
    Runtime* rt = Runtime::peek();
    if (!args.self || !rt) return;
    // A new registration clears the lock, so its screen reacts at once even if an earlier press is
    // still being debounced.
    rt->helpers.backKeyCount = 0;
    auto listener = eng::EventListenerKeyboard::create();
    listener->onKeyReleased = [cb = args.cb](eng::KeyCode key) {
        if (key != eng::KeyCode::Back) return;
        Runtime* r = Runtime::peek();
        if (!r || r->helpers.backKeyCount != 0) return;
        // Locked before the callback, so a second listener hearing the same key release finds it
        // taken.
        r->helpers.backKeyCount = 1;
        if (cb) cb();
        auto release = [] {
            // Looked up again when the delay ends, because the Runtime of the key press may be
            // gone by then.
            if (Runtime* again = Runtime::peek()) again->helpers.backKeyCount = 0;
        };
        // Without a game scene the scheduler takes the reset, so the back key is never left dead.
        if (eng::Node* scene = r->gameScene.lock().get()) {
            targetDelayRun(scene, kBackKeyDebounce, release);
        } else {
            // The reset reaches only the live load, which owns the timer: nothing else to guard.
            runOnce(kBackKeyDebounce, release, {});
        }
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, args.self);
}

// Routes all phases of a touch to one callback, told apart by name. Only visibility is tested
// here, not position, so the callback's answer to "began" decides whether the touch is claimed.
void Util::addNormalTouchEvent(eng::Node* node, TouchPhaseFn cb) {
    if (!node) return;
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    auto shared = std::make_shared<TouchPhaseFn>(std::move(cb));
    listener->onTouchBegan = [node, shared](eng::Touch& touch) {
        if (!node->isVisibleInTree()) return false;
        // An empty callback answers false, leaving the touch to others.
        return *shared && (*shared)("began", touch);
    };
    listener->onTouchMoved = [shared](eng::Touch& touch) {
        if (*shared) (*shared)("move", touch);
    };
    listener->onTouchEnded = [shared](eng::Touch& touch) {
        if (*shared) (*shared)("end", touch);
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
}

}  // namespace rarov
