// Util members that act on the scene: delayed runs, scheduler timers and touch binding.
#include <memory>

#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/Scheduler.h"

namespace rarov {

namespace {
eng::Scheduler& scheduler() { return *eng::Director::getInstance()->getScheduler(); }
}  // namespace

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

std::uint64_t Util::runOnce(float delay, std::function<void()> fn) {
    auto id = std::make_shared<eng::TimerId>(0);
    *id = scheduler().schedule(
        [id, fn = std::move(fn)](float) {
            scheduler().unschedule(*id);
            if (fn) fn();
        },
        nullptr, delay, eng::kRepeatForever, 0, false);
    return *id;
}

std::uint64_t Util::newTimer(float interval, int count, std::function<void(float, int)> onTick,
                             std::function<void()> onEnd) {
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
        nullptr, interval, eng::kRepeatForever, 0, false);
    return *id;
}

void Util::removeTimer(std::uint64_t id) { scheduler().unschedule(id); }

void Util::addNormalTouchEvent(eng::Node* node, TouchPhaseFn cb) {
    if (!node) return;
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    auto shared = std::make_shared<TouchPhaseFn>(std::move(cb));
    listener->onTouchBegan = [node, shared](eng::Touch& touch) {
        if (!node->isVisibleInTree()) return false;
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
