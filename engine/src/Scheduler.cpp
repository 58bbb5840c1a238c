/*
 * Runs callbacks at set times and once per frame, grouped by a target address so that they can be
 * paused or dropped together. Timed entries are found by id in _entries and wait in _queue by due
 * time; per-frame slots sit in _slots; _targets ties both to their target and holds its pause.
 * beginFrame() moves the clock and frame number on, and runFrame() must follow it to run the slots
 * and then the due entries. Callbacks may schedule or cancel freely, because cancelling sets a
 * flag and the slot list is compacted after the loops.
 */
#include "eng/Scheduler.h"

#include <algorithm>

#include "eng/CallbackGuard.h"

namespace eng {

namespace {
// Frame deltas are summed in floating point; a call due at 0.5 s must fire after thirty 1/60 s
// frames even when the sum lands a hair short.
constexpr double kDueEpsilon = 1e-7;
}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

TimerId Scheduler::schedule(std::function<void(float)> fn, const void* target, float interval, unsigned repeat,
                            float delay, bool paused, std::weak_ptr<void> guard) {
    double iv = std::max(0.0f, interval);
    // Without a delay the first call comes after one full interval. A repeat of 3 means three
    // calls in total, and 0 is taken as 1.
    double first = delay > 0 ? delay : iv;
    return add(std::move(fn), target, iv, repeat == 0 ? 1 : repeat, first, paused, std::move(guard));
}

TimerId Scheduler::scheduleOnce(std::function<void(float)> fn, const void* target, float delay, bool paused,
                                std::weak_ptr<void> guard) {
    return add(std::move(fn), target, 0, 1, std::max(0.0f, delay), paused, std::move(guard));
}

TimerId Scheduler::add(std::function<void(float)> fn, const void* target, double interval, unsigned repeat,
                       double firstDelay, bool paused, std::weak_ptr<void> guard) {
    auto e = std::make_shared<Entry>();
    e->id = _nextId++;
    e->seq = _nextSeq++;
    e->target = target;
    e->fn = std::move(fn);
    // Has to be read before the move below empties guard. An entry given no guard runs without the
    // owner check.
    e->guarded = !guard.expired();
    e->guard = std::move(guard);
    e->interval = interval;
    e->remaining = repeat;
    e->due = _time + firstDelay;
    e->last = _time;
    // Keeps an entry made inside a callback from running in that same frame, even with no delay.
    e->minFrame = _frame + 1;

    TargetInfo& info = _targets[target];
    info.ids.push_back(e->id);
    e->paused = paused || info.paused;
    if (e->paused) {
        // A paused entry stays out of the queue and keeps its waiting time; resumeTarget() turns
        // that into a due time.
        e->pausedLeft = firstDelay;
    } else {
        enqueue(e);
    }
    _entries.emplace(e->id, e);
    return e->id;
}

void Scheduler::enqueue(const std::shared_ptr<Entry>& e) {
    // The queue cannot drop an item from its middle. Raising gen makes earlier items of this entry
    // stale, so at most one of them can fire.
    ++e->gen;
    _queue.push(Item{e->due, e->seq, e->gen, e});
}

void Scheduler::unschedule(TimerId id) {
    auto it = _entries.find(id);
    if (it == _entries.end()) return;
    // This copy keeps the entry alive while remove() erases it from the map and still reads its
    // target and id.
    auto e = it->second;
    remove(e);
}

void Scheduler::remove(const std::shared_ptr<Entry>& e) {
    e->cancelled = true;
    _entries.erase(e->id);
    forgetId(e->target, e->id);
}

void Scheduler::forgetId(const void* target, TimerId id) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    auto& ids = it->second.ids;
    auto pos = std::find(ids.begin(), ids.end(), id);
    if (pos != ids.end()) ids.erase(pos);
    // A paused record stays even when empty, so that whatever is added for the target later starts
    // paused.
    if (ids.empty() && !it->second.slot && !it->second.paused) _targets.erase(it);
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    for (TimerId id : it->second.ids) {
        auto e = _entries.find(id);
        if (e != _entries.end()) {
            e->second->cancelled = true;
            _entries.erase(e);
        }
    }
    if (it->second.slot) {
        it->second.slot->cancelled = true;
        _slotsDirty = true;
    }
    // The record goes whole, pause included: the address may soon belong to a new object. Nodes
    // pass their own pause state with every entry they make.
    _targets.erase(it);
    // During a frame runFrame() may be walking _slots by index, so erasing waits until its end.
    if (!_updating) compactSlots();
}

void Scheduler::unscheduleAll() {
    for (auto& [id, e] : _entries) e->cancelled = true;
    _entries.clear();
    for (auto& s : _slots) s->cancelled = true;
    _slotsDirty = true;
    _targets.clear();
    _queue = {};
    _deferred.clear();
    if (!_updating) compactSlots();
}

bool Scheduler::isScheduled(TimerId id) const { return _entries.count(id) != 0; }

void Scheduler::pauseTarget(const void* target) {
    // Creates the record when the target is unknown, so a pause can come before anything is
    // scheduled.
    TargetInfo& info = _targets[target];
    if (info.paused) return;
    info.paused = true;
    for (TimerId id : info.ids) {
        auto it = _entries.find(id);
        if (it == _entries.end()) continue;
        Entry& e = *it->second;
        if (e.paused) continue;
        e.paused = true;
        // An entry due at 5.0 and paused at 3.8 keeps 1.2 seconds; resumed at 10.0, it is due at
        // 11.2.
        e.pausedLeft = std::max(0.0, e.due - _time);
        ++e.gen;  // drops the queued firing
    }
    if (info.slot) info.slot->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    TargetInfo& info = it->second;
    info.paused = false;
    // This also starts entries that were added paused while the target itself was not.
    for (TimerId id : info.ids) {
        auto e = _entries.find(id);
        if (e == _entries.end() || !e->second->paused) continue;
        e->second->paused = false;
        e->second->due = _time + e->second->pausedLeft;
        e->second->minFrame = std::max(e->second->minFrame, _frame + 1);
        enqueue(e->second);
    }
    if (info.slot) info.slot->paused = false;
    if (info.ids.empty() && !info.slot) _targets.erase(it);
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && it->second.paused;
}

void Scheduler::scheduleUpdate(const void* target, std::function<void(float)> fn, bool paused,
                               std::weak_ptr<void> guard, FramePlan plan) {
    TargetInfo& info = _targets[target];
    // A target has one update slot at a time; a new one takes the place of the old.
    if (info.slot) {
        info.slot->cancelled = true;
        _slotsDirty = true;
    }
    auto s = std::make_shared<Slot>();
    s->target = target;
    s->fn = std::move(fn);
    s->guarded = !guard.expired();
    s->guard = std::move(guard);
    s->paused = paused || info.paused;
    s->minFrame = _frame + 1;
    s->plan = std::move(plan);
    info.slot = s;
    _slots.push_back(s);
    if (!_updating) compactSlots();
}

void Scheduler::unscheduleUpdate(const void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end() || !it->second.slot) return;
    it->second.slot->cancelled = true;
    it->second.slot.reset();
    _slotsDirty = true;
    if (it->second.ids.empty() && !it->second.paused) _targets.erase(it);
    if (!_updating) compactSlots();
}

void Scheduler::planWait(FrameWait& wait) {
    for (const auto& s : _slots) {
        if (s->cancelled || s->paused) continue;
        std::shared_ptr<void> hold;
        if (s->guarded) {
            hold = s->guard.lock();
            if (!hold) continue;
        }
        if (!s->plan) {
            // With no plan to say how long the slot can be left alone, it asks for no wait at all.
            wait.within(0);
        } else {
            guardedCall([&] { s->plan(wait); });
        }
    }
    // Firings made stale by a pause or a cancel wait at the top until runFrame drops them.
    while (!_queue.empty()) {
        const Item& top = _queue.top();
        if (top.gen == top.entry->gen && !top.entry->cancelled && !top.entry->paused) {
            // The first live item is the earliest due, so the rest need no look. At time 3.0 an
            // item due at 3.25 gives 0.25.
            wait.within(top.due - _time);
            break;
        }
        _queue.pop();
    }
}

void Scheduler::compactSlots() {
    if (!_slotsDirty) return;
    // remove_if keeps the order of the remaining slots, so they go on running in the order they
    // were added.
    _slots.erase(std::remove_if(_slots.begin(), _slots.end(), [](const auto& s) { return s->cancelled; }),
                 _slots.end());
    _slotsDirty = false;
}

void Scheduler::beginFrame(float dt) {
    ++_frame;
    _time += dt;
    _updating = true;
}

void Scheduler::runFrame(float dt) {
    _updating = true;

    // Slots added during this loop sit at the end with minFrame in the future: they are skipped.
    for (size_t i = 0; i < _slots.size(); ++i) {
        // Held by value, since a callback that adds a slot can make the vector move its storage.
        std::shared_ptr<Slot> s = _slots[i];
        if (s->cancelled || s->paused || s->minFrame > _frame) continue;
        std::shared_ptr<void> hold;
        if (s->guarded) {
            // The lock keeps the owner alive through the call. If the owner has gone, the slot is
            // cancelled instead of called.
            hold = s->guard.lock();
            if (!hold) {
                s->cancelled = true;
                _slotsDirty = true;
                continue;
            }
        }
        auto fn = s->fn;
        guardedCall([&] { fn(dt); });
    }

    while (!_queue.empty()) {
        const Item& top = _queue.top();
        if (top.gen != top.entry->gen || top.entry->cancelled || top.entry->paused) {
            _queue.pop();
            continue;
        }
        if (top.due > _time + kDueEpsilon) break;
        // top refers into the queue, so the entry must be copied out before the pop.
        std::shared_ptr<Entry> e = top.entry;
        _queue.pop();
        if (e->minFrame > _frame) {
            // Set aside until the loop ends; pushed straight back, it would still be due and the
            // loop would never finish.
            _deferred.push_back(e);
            continue;
        }
        std::shared_ptr<void> hold;
        if (e->guarded) {
            hold = e->guard.lock();
            if (!hold) {
                remove(e);
                continue;
            }
        }
        float elapsed = static_cast<float>(_time - e->last);
        e->last = _time;
        // With remaining at 3 this is false, false, then true. Entries that repeat forever are
        // never counted down.
        bool lastCall = e->remaining != kRepeatForever && --e->remaining == 0;
        if (lastCall) {
            // Removed before its last call, so inside that call isScheduled() already answers
            // false.
            remove(e);
        } else if (e->interval <= 0) {
            e->due = _time;
            e->minFrame = _frame + 1;
        } else {
            // Counted from the old due time, not from now, so late frames add no drift. With
            // interval 0.1, due 1.0 and time 1.25, the entry is called for 1.0, 1.1 and 1.2 in one
            // frame, the second and third with an elapsed time of 0. Moving due before the call
            // also lets a pause made in the callback save the time left to the next one.
            e->due += e->interval;
        }
        guardedCall([&] { e->fn(elapsed); });
        // The callback may have cancelled or paused its own entry. If it paused and resumed it,
        // the entry is already queued, and queueing it again just makes that item stale.
        if (!lastCall && !e->cancelled && !e->paused) {
            if (e->minFrame > _frame) {
                _deferred.push_back(e);
            } else {
                enqueue(e);
            }
        }
    }
    for (auto& e : _deferred) {
        // Checked again, because a later callback in the same frame may have cancelled or paused
        // the entry.
        if (!e->cancelled && !e->paused) enqueue(e);
    }
    _deferred.clear();

    _updating = false;
    compactSlots();
}

}  // namespace eng
