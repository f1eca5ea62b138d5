// Actions made of actions: one after another, side by side, repeated, and repeated for ever.
#pragma once

#include <vector>

#include "action/Action.h"

namespace eng {

// The composites retain their children and clone them when cloned. Each create() returns an
// autoreleased action, or null when given no action to wrap. Children may be instant,
// zero-length or timed, and composites nest. If a child's callback stops the composite (stops
// the node's actions, removes the node with cleanup), nothing more of it runs, not even later
// children due in the same step.

// Runs its children one after another. It lasts the sum of their durations and hands each
// child its own stretch of that time. A child starts (reads the node) only when its stretch is
// reached; an instant or zero-length child runs exactly once, in order, at its point in time,
// even when one step crosses several children. A child is stopped as soon as its stretch is
// over (the last one when the whole sequence stops).
//
// Under an ease that goes backwards (bounce, back) the sequence never revisits a finished
// child: the current child is held at its start instead. Progress below 0 or above 1 carries
// the first or last child past its own ends, as an ease of that child alone would.
class Sequence : public ActionInterval {
public:
    // Null entries are skipped, so a trailing nullptr (as in older code) is harmless.
    template <class... Rest> static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        return createWithVector({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

private:
    void advanceTo(double time);
    std::vector<FiniteTimeAction*> actions_;
    std::vector<double> starts_; // each child's start, in seconds from the sequence's start
    size_t current_ = 0;         // the child being run; actions_.size() once all are over
    bool currentStarted_ = false;
};

// Runs its children together, all started at once. It lasts as long as the longest child;
// shorter ones finish (and stop) at their own end, instants in the first step.
class Spawn : public ActionInterval {
public:
    template <class... Rest> static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        return createWithVector({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;

private:
    void advanceTo(double time);
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> finished_;
};

// Runs an action `times` times in a row (times x its duration in all); each time restarts it,
// so "by" actions add up and instants inside run exactly `times` times. Repeating a
// zero-length action does all repetitions in one step.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;
    unsigned getTimes() const { return times_; }

private:
    void advanceTo(double time);
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1;
    unsigned completed_ = 0;
};

// Runs an interval action again and again until removed. The time by which a step overshoots
// the end of one round counts towards the next, so rounds do not drift; a zero-length action
// runs once a step.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_; }

private:
    ActionInterval* inner_ = nullptr;
};

} // namespace eng
