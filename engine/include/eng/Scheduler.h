// Timed calls of the frame loop: repeating and one-shot entries with ids, grouped by target so
// that a target's entries pause, resume and cancel together, and one per-frame update slot per
// target.
//
// Order: entries due in the same frame fire by due time, then in the order they were scheduled.
// A delay of 0 means the next frame, never at once; an entry made during a frame's update never
// fires in that same update.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "eng/FrameWait.h"
#include "eng/Node.h"

namespace eng {

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // `target` groups entries (it may be null: an entry of no target); `guard`, when given, must
    // be alive for the entry to fire and is held for the length of the call. The first call comes
    // after `delay` when positive, else after one `interval`; `repeat` counts calls in all.
    TimerId schedule(std::function<void(float)> fn, const void* target, float interval, unsigned repeat, float delay,
                     bool paused, std::weak_ptr<void> guard = {});
    TimerId scheduleOnce(std::function<void(float)> fn, const void* target, float delay, bool paused,
                         std::weak_ptr<void> guard = {});
    void unschedule(TimerId id);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(TimerId id) const;

    // Paused entries keep the time they had left and go on from there when resumed.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // One per-frame slot per target: called every frame with the frame's delta. Without a plan the
    // slot wants every frame (it animates); with one, it runs in every frame that runs but asks for
    // frames only as its plan says (a poll of outside work that is idle most of the time).
    void scheduleUpdate(const void* target, std::function<void(float)> fn, bool paused, std::weak_ptr<void> guard = {},
                        FramePlan plan = {});
    void unscheduleUpdate(const void* target);

    // A frame in two halves, so that whatever runs between them (the actions) schedules into the
    // next frame: beginFrame moves the clock, runFrame calls the update slots and the due timers.
    void beginFrame(float dt);
    void runFrame(float dt);
    // Both halves at once.
    void update(float dt) {
        beginFrame(dt);
        runFrame(dt);
    }

    // Adds what the timers and slots need to `wait`: the next frame while a slot animates or a
    // timer is due, else the time to the earliest timer; paused and cancelled ones count for nothing.
    void planWait(FrameWait& wait);

    double getTime() const { return _time; }
    uint64_t getFrame() const { return _frame; }
    size_t getEntryCount() const { return _entries.size(); }

private:
    struct Entry {
        TimerId id = 0;
        uint64_t seq = 0;
        const void* target = nullptr;
        std::function<void(float)> fn;
        std::weak_ptr<void> guard;
        bool guarded = false;
        double interval = 0;
        unsigned remaining = 1;
        double due = 0;
        double last = 0;        // time of the previous call (or of scheduling)
        double pausedLeft = 0;  // time left when paused
        uint64_t minFrame = 0;  // fires only from this frame on
        uint64_t gen = 0;
        bool paused = false;
        bool cancelled = false;
    };
    struct Slot {
        const void* target = nullptr;
        std::function<void(float)> fn;
        std::weak_ptr<void> guard;
        bool guarded = false;
        bool paused = false;
        bool cancelled = false;
        uint64_t minFrame = 0;
        FramePlan plan;
    };
    struct TargetInfo {
        bool paused = false;
        std::vector<TimerId> ids;
        std::shared_ptr<Slot> slot;
    };
    // A queued firing; stale when the entry was paused, resumed or cancelled since.
    struct Item {
        double due;
        uint64_t seq;
        uint64_t gen;
        std::shared_ptr<Entry> entry;
    };
    struct Later {
        bool operator()(const Item& a, const Item& b) const {
            if (a.due != b.due) return a.due > b.due;
            return a.seq > b.seq;
        }
    };

    TimerId add(std::function<void(float)> fn, const void* target, double interval, unsigned repeat, double firstDelay,
                bool paused, std::weak_ptr<void> guard);
    void remove(const std::shared_ptr<Entry>& e);
    void forgetId(const void* target, TimerId id);
    void compactSlots();
    void enqueue(const std::shared_ptr<Entry>& e);

    double _time = 0;
    uint64_t _frame = 0;
    uint64_t _nextSeq = 1;
    TimerId _nextId = 1;
    bool _updating = false;
    std::unordered_map<TimerId, std::shared_ptr<Entry>> _entries;
    std::priority_queue<Item, std::vector<Item>, Later> _queue;
    std::unordered_map<const void*, TargetInfo> _targets;
    std::vector<std::shared_ptr<Slot>> _slots;
    bool _slotsDirty = false;
    std::vector<std::shared_ptr<Entry>> _deferred;
};

}  // namespace eng
