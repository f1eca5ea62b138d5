// Per-frame update callbacks and timers, grouped by target so a target can be paused as a whole.
#include "core/Scheduler.h"

#include <algorithm>

namespace eng {

Scheduler& Scheduler::shared() {
    static Scheduler scheduler;
    return scheduler;
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, const TimerCallback& callback) {
    for (auto& u : updates_) {
        if (u.target == target && !u.removed) {
            if (u.priority != priority) sortPending_ = true;
            u.priority = priority;
            u.callback = callback;
            compact();
            return;
        }
    }
    if (paused) paused_[target] = true;
    Update u{target, priority, nextOrder_++, callback};
    u.fresh = frameOpen_;
    if (running_ || sortPending_) {
        // A pass walks the list by index: append, and sort once the pass is over.
        updates_.push_back(std::move(u));
        sortPending_ = true;
    } else {
        // The list is sorted; the newest goes after every update of the same priority.
        auto at = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                   [](int p, const Update& e) { return p < e.priority; });
        updates_.insert(at, std::move(u));
    }
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (auto& u : updates_)
        if (u.target == target) u.removed = true;
    compact();
}

void Scheduler::schedule(Ref* target, const std::string& key, const TimerCallback& callback, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (paused) paused_[target] = true;
    for (auto& t : timers_) {
        if (t.target == target && t.key == key && !t.removed) {
            t.interval = interval;
            t.callback = callback;
            return;
        }
    }
    Timer t{target, key, callback, interval < 0 ? 0 : interval, delay < 0 ? 0 : delay, repeat};
    t.fresh = frameOpen_;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    for (auto& t : timers_)
        if (t.target == target && t.key == key) t.removed = true;
    compact();
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const {
    for (auto& t : timers_)
        if (t.target == target && t.key == key && !t.removed) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (auto& t : timers_)
        if (t.target == target) t.removed = true;
    for (auto& u : updates_)
        if (u.target == target) u.removed = true;
    paused_.erase(target);
    compact();
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) t.removed = true;
    for (auto& u : updates_) u.removed = true;
    paused_.clear();
    compact();
}

void Scheduler::pauseTarget(Ref* target) { paused_[target] = true; }
void Scheduler::resumeTarget(Ref* target) { paused_.erase(target); }
bool Scheduler::isTargetPaused(Ref* target) const { return paused_.count(target) != 0; }

void Scheduler::runUpdates(float dt) {
    dt *= timeScale_;
    ++running_;
    size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i) {
        if (updates_[i].removed || updates_[i].fresh || paused_.count(updates_[i].target)) continue;
        // Copy: the callback may schedule more updates and move the vector.
        TimerCallback cb = updates_[i].callback;
        cb(dt);
    }
    --running_;
    compact();
}

void Scheduler::runTimers(float dt) {
    dt *= timeScale_;
    ++running_;
    size_t n = timers_.size();
    for (size_t i = 0; i < n; ++i) {
        if (timers_[i].removed || timers_[i].fresh || paused_.count(timers_[i].target)) continue;
        timers_[i].elapsed += dt;
        // Fire as often as the elapsed time allows (a long frame catches up), until done.
        for (;;) {
            Timer& t = timers_[i];
            if (t.removed) break;
            float due = t.calls == 0 ? (t.delay > 0 ? t.delay : t.interval) : t.interval;
            if (t.elapsed < due) break;
            t.elapsed -= due;
            ++t.calls;
            bool last = t.repeat != kRepeatForever && t.calls > t.repeat;
            if (last) t.removed = true;
            TimerCallback cb = t.callback;
            float stepDt = due > 0 ? due : dt;
            cb(stepDt);
            // An interval of zero fires once a frame (also in the frame its delay ran out).
            // Index again: the callback may have scheduled timers and moved the list.
            if (last || timers_[i].interval <= 0) break;
        }
    }
    --running_;
    compact();
}

void Scheduler::endFrame() {
    frameOpen_ = false;
    for (auto& u : updates_) u.fresh = false;
    for (auto& t : timers_) t.fresh = false;
}

void Scheduler::compact() {
    if (running_) return;
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.removed; }),
                   updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; }),
                  timers_.end());
    // Sorting only when something changed: a sort every frame cost more than the updates.
    if (sortPending_) {
        std::stable_sort(updates_.begin(), updates_.end(), [](const Update& a, const Update& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
        });
        sortPending_ = false;
    }
}

} // namespace eng
