/*
 * Steps a director by hand and checks in which frame timers and per-frame update callbacks run.
 * The fixture rebuilds the engine with one node in a running scene; tests schedule through that
 * node or straight on the scheduler with a plain address as the target, then move time with steps,
 * step or advance. Callbacks push the director's frame count or a label into a local container,
 * which is compared with a list worked out by hand. Frame numbers in those lists count from the
 * latest restart, so a test that restarts halfway begins again at frame 1.
 */
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Scheduler.h"
#include "eng/WeakFactory.h"

#include <gtest/gtest.h>
#include "support/TestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60;

class SchedulerTest : public test::SceneFixture {
protected:
    // A fresh engine with a running scene and one node in it.
    void restart() override {
        // The base restart has to run first, because the director and the scene used below come
        // from it.
        SceneFixture::restart();
        node = Node::create();
        scene->addChild(node);
        // Fetched again on each restart: this is a plain pointer into the engine that was just
        // rebuilt.
        sch = dir->getScheduler();
    }

    uint64_t frame() const { return dir->getTotalFrames(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) dir->step(kFrame);
    }
    // A callback that records the frame it runs in.
    std::function<void(float)> recordInto(std::vector<uint64_t>& frames) {
        // The vector is captured by reference, so it must outlive every frame in which the entry
        // can still fire.
        return [this, &frames](float) { frames.push_back(frame()); };
    }

    Scheduler* sch = nullptr;
    std::shared_ptr<Node> node;
};

// Frames are 1/60 s: 0.5 s is frame 30, 0.1 s is frame 6.
TEST_F(SchedulerTest, FirstCallRepeatsAndDelaysLandOnTheirFrames) {
    // repeat is the total number of calls, not the number of extra ones. With a delay of 0 the
    // first call waits one interval; a positive delay replaces that first wait, so interval 0.25,
    // repeat 3, delay 0.5 gives frames 30, 45 and 60. Rows with once set use just the delay.
    struct Case {
        const char* name;
        bool once;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<uint64_t> frames;
    };
    // Due times are multiples of the interval, rounded up to a frame. 0.04 s is 2.4 frames, so the
    // calls are due at 2.4, 4.8, 7.2, 9.6 and 12 frames and land on 3, 5, 8, 10 and 12.
    const Case cases[] = {
        {"every 0.5 s for ever", false, 0.5f, kRepeatForever, 0, {30, 60, 90}},
        {"two calls in all", false, 0.5f, 2, 0, {30, 60}},
        {"one call in all", false, 0.5f, 1, 0, {30}},
        {"a delay before the first call", false, 0.25f, 3, 0.5f, {30, 45, 60}},
        {"a delay shorter than the interval", false, 1.0f, 2, 0.1f, {6, 66}},
        // 0.04 s steps are due at 0.04, 0.08, 0.12, ...: not every third frame counted from the last call.
        {"an interval that is not a whole number of frames", false, 0.04f, 5, 0, {3, 5, 8, 10, 12}},
        {"every frame, three calls", false, 0, 3, 0, {1, 2, 3}},
        {"every frame after a delay", false, 0, 3, 0.1f, {6, 7, 8}},
        {"once after 0.5 s", true, 0, 1, 0.5f, {30}},
        {"once with no delay is the next frame", true, 0, 1, 0, {1}},
        {"once with a delay below a frame", true, 0, 1, 0.001f, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        std::vector<uint64_t> fired;
        TimerId id = c.once ? node->scheduleOnce(recordInto(fired), c.delay)
                            : node->schedule(recordInto(fired), c.interval, c.repeat, c.delay);
        EXPECT_TRUE(fired.empty()) << "never at once";
        // One hundred frames take in the last expected call at 90 and stop short of the endless
        // entry's next one at 120.
        steps(100);
        EXPECT_EQ(fired, c.frames);
        // An entry that has used up its calls drops its id by itself; the endless one is still
        // scheduled.
        EXPECT_EQ(sch->isScheduled(id), c.repeat == kRepeatForever);
    }
}

TEST_F(SchedulerTest, AdvanceFiresInTheFrameThatReachesTheDueTime) {
    std::vector<uint64_t> once, repeating, later;
    node->scheduleOnce(recordInto(once), 0.5f);
    node->schedule(recordInto(repeating), 0.1f, 5);
    // One frame short of 0.5 s, which pins the one-shot to frame 30 and not merely to somewhere
    // before it.
    dir->advance(29.0 / 60);
    EXPECT_TRUE(once.empty());
    dir->advance(1.0 / 60);
    EXPECT_EQ(once, (std::vector<uint64_t>{30}));
    EXPECT_EQ(repeating, (std::vector<uint64_t>{6, 12, 18, 24, 30}));

    // From a later start: 0.5 s after frame 30 is frame 60.
    node->scheduleOnce(recordInto(later), 0.5f);
    dir->advance(0.5);
    EXPECT_EQ(later, (std::vector<uint64_t>{60}));
    // The three advances must add up to exactly 60 frames, with none lost or added by rounding
    // seconds to frames.
    EXPECT_EQ(dir->getTotalFrames(), 60u);

    // At 50 frames a second the float frame delta is a hair under 0.02 s: the sum falls just short
    // of the due time in the frame that should fire.
    restart();
    std::vector<uint64_t> once50, repeating50;
    node->scheduleOnce(recordInto(once50), 0.5f);
    node->schedule(recordInto(repeating50), 0.1f, 5);
    // The second argument is the frame length: 0.5 s in steps of 0.02 s is 25 frames. A strict
    // comparison of the summed time with the due time would fire one frame late here.
    dir->advance(0.5, 0.02);
    EXPECT_EQ(once50, (std::vector<uint64_t>{25}));
    EXPECT_EQ(repeating50, (std::vector<uint64_t>{5, 10, 15, 20, 25}));
}

TEST_F(SchedulerTest, EntriesDueInOneFrameFireByDueTimeThenBySchedulingOrder) {
    std::vector<std::string> order;
    auto rec = [&](const char* name) { return [&order, name](float) { order.push_back(name); }; };
    // Its address serves as a second target, so the order is checked across targets and not just
    // within one.
    int other = 0;
    node->scheduleOnce(rec("A 0.3"), 0.3f);
    sch->scheduleOnce(rec("B 0.1"), &other, 0.1f, false);
    node->scheduleOnce(rec("C 0.2"), 0.2f);
    node->scheduleOnce(rec("D 0.1"), 0.1f);
    sch->schedule(rec("E 0.3"), &other, 0.3f, 1, 0, false);
    // One long frame makes all five entries due together. B and D tie at 0.1 s and A and E tie at
    // 0.3 s; each tie is settled by which was scheduled first, whatever the target.
    dir->step(0.5f);
    EXPECT_EQ(order, (std::vector<std::string>{"B 0.1", "D 0.1", "C 0.2", "A 0.3", "E 0.3"}));

    // The same within an ordinary frame: 0.505 s and 0.51 s both fall in frame 31.
    order.clear();
    restart();
    // Scheduled in the opposite order to the due times, so firing in scheduling order would fail
    // the test.
    node->scheduleOnce(rec("late"), 0.51f);
    node->scheduleOnce(rec("early"), 0.505f);
    steps(30);
    EXPECT_TRUE(order.empty());
    dir->step(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
}

// An entry made while a frame runs, whatever kind of callback makes it, counts its delay from that
// frame: a delay of 0 is the next frame, 0.5 s is thirty frames on.
TEST_F(SchedulerTest, EntryMadeDuringAFrameNeverFiresInThatFrame) {
    using Source = std::function<void(std::function<void()>)>;
    // A source takes a function and arranges for it to run once, in the first frame after the
    // restart.
    struct Case {
        const char* name;
        Source source;
    };
    const Case sources[] = {
        {"a timer", [this](std::function<void()> cb) { node->scheduleOnce([cb](float) { cb(); }, 0); }},
        {"an update slot",
         [this](std::function<void()> cb) {
             // The flag sits on the heap because the update callback runs every frame and its
             // lambda cannot change its own captures. Without it, a new entry would be made in
             // each frame.
             auto done = std::make_shared<bool>(false);
             node->setUpdateCallback([cb, done](float) {
                 if (!*done) cb();
                 *done = true;
             });
         }},
        {"an action callback", [this](std::function<void()> cb) { node->runAction(CallFunc::create(cb)); }},
    };
    for (const auto& s : sources) {
        for (float delay : {0.0f, 0.5f}) {
            SCOPED_TRACE(std::string(s.name) + ", delay " + std::to_string(delay));
            restart();
            uint64_t madeIn = 0;
            std::vector<uint64_t> fired;
            s.source([&] {
                madeIn = frame();
                node->scheduleOnce(recordInto(fired), delay);
            });
            // The longest case is made in frame 1 and due thirty frames later, in frame 31, so 40
            // steps cover it.
            steps(40);
            // The expected frames below are counted from madeIn, so the source must have run in
            // frame 1 for them to mean anything.
            ASSERT_EQ(madeIn, 1u);
            EXPECT_EQ(fired, (std::vector<uint64_t>{madeIn + (delay == 0 ? 1 : 30)}));
        }
    }
}

TEST_F(SchedulerTest, PausedTargetKeepsTheTimeItHadLeft) {
    std::vector<uint64_t> once, repeating, slot;
    node->scheduleOnce(recordInto(once), 1.0f);
    node->schedule(recordInto(repeating), 0.5f);
    node->setUpdateCallback(recordInto(slot));
    steps(24);  // 0.4 s: 0.6 s left for the one-shot, 0.1 s for the repeating entry
    node->pause();
    // Two seconds is longer than either entry had left, so a timer that kept counting while paused
    // would fire here.
    steps(120);
    EXPECT_TRUE(once.empty());
    EXPECT_TRUE(repeating.empty());
    EXPECT_EQ(slot.size(), 24u);
    node->resume();
    // Resumed after frame 144.
    steps(40);
    // 0.1 s left is 6 frames after 144, then one full interval: 150 and 180. The one-shot had 0.6
    // s, or 36 frames, left and also lands on 180.
    EXPECT_EQ(repeating, (std::vector<uint64_t>{150, 180}));
    EXPECT_EQ(once, (std::vector<uint64_t>{180}));
    EXPECT_EQ(slot.size(), 64u);
}

TEST_F(SchedulerTest, EntryAddedToAPausedTargetWaitsForResume) {
    int target = 0;
    std::vector<uint64_t> fired;
    // The target has no entries yet, so the pause must be remembered for the address itself.
    sch->pauseTarget(&target);
    EXPECT_TRUE(sch->isTargetPaused(&target));
    sch->scheduleOnce(recordInto(fired), &target, 0, false);
    sch->schedule(recordInto(fired), &target, 0.1f, 1, 0, false);
    steps(20);
    EXPECT_TRUE(fired.empty());
    sch->resumeTarget(&target);
    EXPECT_FALSE(sch->isTargetPaused(&target));
    steps(6);
    // Both delays start at the resume after frame 20: a delay of 0 gives frame 21 and 0.1 s gives
    // frame 26. None of the paused time counts.
    EXPECT_EQ(fired, (std::vector<uint64_t>{21, 26}));
}

TEST_F(SchedulerTest, UnscheduleFromInsideACallback) {
    // An entry that cancels itself on its third call.
    int calls = 0;
    // Captured by reference, since the id is known only once schedule has returned. That works
    // because an entry never fires at once.
    TimerId self = 0;
    self = node->schedule(
        [&](float) {
            if (++calls == 3) node->unschedule(self);
        },
        0);
    steps(10);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(sch->isScheduled(self));

    // An entry that cancels another one due in the same frame, before it runs.
    restart();
    bool victimRan = false;
    TimerId victim = 0;
    // Both entries are due at 0.1 s, and this one runs first because it was scheduled first. It
    // reads victim when it fires, after the next statement has set it.
    node->scheduleOnce([&](float) { node->unschedule(victim); }, 0.1f);
    victim = node->scheduleOnce([&](float) { victimRan = true; }, 0.1f);
    steps(20);
    EXPECT_FALSE(victimRan);
    EXPECT_FALSE(sch->isScheduled(victim));
}

TEST_F(SchedulerTest, UnscheduleAllForTargetLeavesOtherTargetsRunning) {
    int a = 0, b = 0;
    int aTimer = 0, aSlot = 0, bTimer = 0, bSlot = 0;
    sch->schedule([&](float) { ++aTimer; }, &a, 0, kRepeatForever, 0, false);
    sch->scheduleUpdate(
        &a, [&](float) { ++aSlot; }, false);
    sch->schedule([&](float) { ++bTimer; }, &b, 0, kRepeatForever, 0, false);
    sch->scheduleUpdate(
        &b, [&](float) { ++bSlot; }, false);
    steps(3);
    sch->unscheduleAllForTarget(&a);
    steps(3);
    EXPECT_EQ(aTimer, 3);
    EXPECT_EQ(aSlot, 3);
    EXPECT_EQ(bTimer, 6);
    EXPECT_EQ(bSlot, 6);

    // From inside one of the target's own callbacks, with a sibling entry due in the same frame.
    restart();
    int first = 0, sibling = 0;
    sch->scheduleOnce(
        [&](float) {
            ++first;
            sch->unscheduleAllForTarget(&a);
        },
        &a, 0.1f, false);
    // Due in the same frame but scheduled second, so it is cancelled after the frame has begun and
    // before its turn.
    sch->scheduleOnce([&](float) { ++sibling; }, &a, 0.1f, false);
    sch->scheduleUpdate(
        &a, [&](float) {}, false);
    steps(20);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(sibling, 0);
    // Zero covers the spent one-shot, the cancelled sibling and the update slot.
    EXPECT_EQ(sch->getEntryCount(), 0u);
}

TEST_F(SchedulerTest, UpdateSlotIsReplacedByASecondCallAndClearedByAnEmptyOne) {
    std::vector<std::string> calls;
    node->setUpdateCallback([&](float dt) {
        EXPECT_FLOAT_EQ(dt, kFrame);
        calls.push_back("first");
    });
    EXPECT_TRUE(node->hasUpdateCallback());
    steps(2);
    node->setUpdateCallback([&](float) { calls.push_back("second"); });
    steps(2);
    node->setUpdateCallback(nullptr);
    EXPECT_FALSE(node->hasUpdateCallback());
    steps(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "second", "second"}));

    // Replaced from inside itself: the old one stops, the new one starts with the next frame.
    calls.clear();
    node->setUpdateCallback([&](float) {
        calls.push_back("old");
        // The callback being replaced is the one now running, so the scheduler has to cope with
        // its slot changing under it.
        node->setUpdateCallback([&](float) { calls.push_back("new"); });
    });
    steps(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"old", "new", "new"}));
}

TEST_F(SchedulerTest, ExpiredGuardStopsTheEntry) {
    int target = 0;
    for (bool slot : {false, true}) {
        SCOPED_TRACE(slot ? "update slot" : "timer");
        restart();
        // The scheduler must hold this weakly: a strong reference would keep the guard alive after
        // the reset below and the entry would go on firing.
        auto guard = std::make_shared<int>(1);
        int calls = 0;
        TimerId id = 0;
        if (slot) {
            sch->scheduleUpdate(
                &target, [&](float) { ++calls; }, false, guard);
        } else {
            id = sch->schedule([&](float) { ++calls; }, &target, 0, kRepeatForever, 0, false, guard);
        }
        steps(2);
        EXPECT_EQ(calls, 2);
        guard.reset();
        steps(2);
        EXPECT_EQ(calls, 2);
        if (!slot) {
            EXPECT_FALSE(sch->isScheduled(id));
        }
    }
}

}  // namespace

// ---- weak handles ------------------------------------------------------------------------------

namespace {

struct Owner {
    int calls = 0;
    // Declared last and so destroyed first. It is built from this object's address, so an Owner
    // must stay where it was made.
    WeakFactory<Owner> weak{this};
};

TEST_F(SchedulerTest, AFactorysHandlesDieWithItEvenInsideACallbackItGuards) {
    auto owner = std::make_unique<Owner>();
    WeakPtr<Owner> handle = owner->weak.weak();
    auto bump = owner->weak.bind([](Owner& o) { ++o.calls; });
    bool seenDeadInside = false;
    int later = 0;
    sch->scheduleOnce(
        [&](float) {
            // The entry's guard dies while the entry itself is running, so the scheduler must not
            // rely on the guard after the call.
            owner.reset();  // the callback destroys the owner of its own guard
            seenDeadInside = handle.expired();
            bump();  // must not touch the dead owner
        },
        nullptr, 0.1f, false, owner->weak.guard());
    // The guard is taken while the owner still lives. The owner dies at 0.1 s, so by 0.2 s this
    // entry must be dropped.
    sch->scheduleOnce([&](float) { ++later; }, nullptr, 0.2f, false, handle.get()->weak.guard());
    steps(30);
    EXPECT_TRUE(seenDeadInside);
    EXPECT_EQ(later, 0) << "an entry guarded by a dead factory never fires";
}

TEST_F(SchedulerTest, InvalidateDropsEarlierHandlesAndBindWorksOnSharedOwners) {
    Owner owner;
    auto before = owner.weak.weak();
    owner.weak.invalidate();
    EXPECT_TRUE(before.expired());
    // Invalidating cuts off handles given out earlier, but the factory goes on making working
    // ones.
    EXPECT_EQ(owner.weak.weak().get(), &owner);

    auto shared = std::make_shared<int>(4);
    auto twice = bindWeak(std::weak_ptr<int>(shared), [](int& v, int by) { return v * by; });
    EXPECT_EQ(twice(2), 8);
    shared.reset();
    // With the target gone the function is not called, and the wrapper returns a value-initialised
    // int.
    EXPECT_EQ(twice(2), 0) << "a gone target gives the empty result";
}

}  // namespace
