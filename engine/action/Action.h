// Base classes of timed actions: an action runs on a target node, stepped once a frame.
#pragma once

#include "base/Ref.h"

namespace eng {

class Node;

// Times closer than this (seconds, scaled up for long actions) count as equal, so that an
// action of 0.5 s ends after exactly 30 steps of 1/60 s despite rounding.
constexpr double kTimeEpsilon = 1e-6;

// An action is started on a target by Node::runAction and stepped by the ActionManager each
// frame with the frame's dt (its first step counts the dt of the frame after it was started).
// Interval actions map elapsed time to a progress t in [0, 1] and call update(t); eases may
// hand update() values a little outside [0, 1].
class Action : public Ref {
public:
    // A fresh copy, not started (autoreleased); composite actions clone their children.
    virtual Action* clone() const = 0;
    virtual void startWithTarget(Node* target);
    // Ends the action: called when it is done, and when it is removed before that. Leaves the
    // target null, which is how a composite notices, in the middle of a step, that a callback
    // of one of its children stopped it.
    virtual void stop();
    virtual void step(float dt) = 0;
    virtual void update(float t) {}
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    // Composite actions point their children at another target.
    void setTarget(Node* target) { target_ = target; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr; // not retained: the ActionManager retains the target
    Node* originalTarget_ = nullptr;
    int tag_ = -1;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0;
};

// Runs over getDuration() seconds; done once elapsed reaches the duration.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    // Adds dt; the step that reaches the duration calls update(1) exactly.
    void step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_ - timeTolerance(duration_); }
    float getElapsed() const { return static_cast<float>(elapsed_); }

    // The slack allowed when comparing times of an action lasting `duration` seconds.
    static double timeTolerance(double duration) { return kTimeEpsilon * (duration > 1 ? duration : 1); }

protected:
    double elapsed_ = 0; // summed in double: 60 float steps of 1/60 s reach 1 s
};

// Happens at once, in its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

} // namespace eng
