// Per-frame update callbacks and timers, grouped by target so a target can be paused as a whole.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scene/Node.h"

namespace eng {

// Targets are not retained: a node unschedules itself in cleanup() and its destructor.
// A timer or update added during a frame first runs on the next frame, and the dt of that
// frame counts towards its first interval. Everything is safe to change from inside a callback.
class Scheduler {
public:
    // The scheduler the director runs and nodes schedule on.
    static Scheduler& shared();

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void scheduleUpdate(Ref* target, int priority, bool paused, const TimerCallback& callback);
    void unscheduleUpdate(Ref* target);

    // repeat + 1 calls in all (kRepeatForever: endless). Re-scheduling a key keeps one timer
    // and takes the new interval.
    void schedule(Ref* target, const std::string& key, const TimerCallback& callback, float interval, unsigned repeat,
                  float delay, bool paused);
    void unschedule(Ref* target, const std::string& key);
    bool isScheduled(Ref* target, const std::string& key) const;
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    // Runs the update callbacks (by priority, ties in scheduling order).
    void runUpdates(float dt);
    // Runs the timers that are due.
    void runTimers(float dt);
    void update(float dt) {
        runUpdates(dt);
        runTimers(dt);
    }
    // The director brackets each frame with these: updates and timers added in between (from
    // input, actions, updates or timers) wait for the next frame.
    void beginFrame() { frameOpen_ = true; }
    void endFrame();

    // Scales every dt handed to callbacks (1 = normal speed).
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

private:
    struct Update {
        Ref* target;
        int priority;
        unsigned long order;
        TimerCallback callback;
        bool removed = false;
        bool fresh = false; // added during the current frame
    };
    struct Timer {
        Ref* target;
        std::string key;
        TimerCallback callback;
        float interval, delay;
        unsigned repeat;
        unsigned calls = 0;
        float elapsed = 0;
        bool removed = false;
        bool fresh = false; // added during the current frame
    };
    std::vector<Update> updates_;
    std::vector<Timer> timers_;
    std::map<Ref*, bool> paused_;
    unsigned long nextOrder_ = 0;
    float timeScale_ = 1;
    int running_ = 0;          // >0 while a pass walks the lists; removals are then only marked
    bool sortPending_ = false; // updates added or re-prioritised during a pass wait for compact()
    bool frameOpen_ = false;
    void compact();
};

} // namespace eng
