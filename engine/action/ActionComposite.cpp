// Actions made of actions: one after another, side by side, repeated, and repeated for ever.
#include "action/ActionComposite.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Turns the progress of a composite into progress of its children. Sequence, Spawn and Repeat
// convert both a direct step and an update from an enclosing action into a time in seconds, which
// advanceTo shares out; RepeatForever keeps no clock and steps its inner action instead. A child's
// update may run a callback that stops the composite, so target_ is tested again after it before
// anything else is touched. Starting a composite resets its position, which lets it run again.
std::vector<FiniteTimeAction*> retainedCopies(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : actions)
        if (a) {
            a->retain();
            out.push_back(a);
        }
    return out;
}

// The clones are autoreleased and no reference is taken here; createWithVector retains them.
std::vector<FiniteTimeAction*> clonesOf(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : actions) out.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return out;
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) a->release();
    actions.clear();
}

} // namespace

// ---------------------------------------------------------------- Sequence

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    s->actions_ = retainedCopies(actions);
    double total = 0;
    // Durations 0.5, 0 and 1.5 give starts 0, 0.5 and 0.5 and a total of 2. Summing in double
    // leaves one rounding, when the total becomes a float.
    for (FiniteTimeAction* a : s->actions_) {
        s->starts_.push_back(total);
        total += a->getDuration();
    }
    s->initWithDuration(static_cast<float>(total));
    return autoreleased(s);
}

Sequence::~Sequence() { releaseAll(actions_); }

Sequence* Sequence::clone() const { return createWithVector(clonesOf(actions_)); }

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::step(float dt) {
    // Stepped directly, the children get the elapsed time itself, not a rounded fraction of it.
    elapsed_ += dt;
    // Once done, the time is the exact duration, so an overshooting last step does not push the
    // last child past its end.
    advanceTo(isDone() ? static_cast<double>(duration_) : std::max(0.0, elapsed_));
}

// Not clamped: over 2 s, t = 1.1 becomes 2.2 s and t = -0.1 becomes -0.2 s.
void Sequence::update(float t) { advanceTo(static_cast<double>(t) * duration_); }

// With durations 0.5, 0 and 1.5, a first call at time 0.8 finishes the first child, starts and
// finishes the zero-length one, then starts the third at (0.8 - 0.5) / 1.5 = 0.2.
void Sequence::advanceTo(double time) {
    const double tol = timeTolerance(duration_);
    const size_t n = actions_.size();
    while (current_ < n && target_) {
        FiniteTimeAction* child = actions_[current_];
        if (!currentStarted_) {
            child->startWithTarget(target_);
            currentStarted_ = true;
        }
        const double start = starts_[current_];
        const double d = child->getDuration();
        const bool last = current_ + 1 == n;
        // Taking very short children here also keeps the division below away from zero. A timed
        // last child is not finished here, so it can still follow progress above 1 and back.
        if (d <= tol || (!last && time >= start + d - tol)) {
            // Over (or instant): finish it and go on to the next child.
            child->update(1);
            if (!target_) return; // its callback stopped us
            child->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        double local = (time - start) / d;
        if (current_ > 0 && local < 0) local = 0;
        // Snaps to exactly 1 when the child is within the tolerance of its end, so rounding does
        // not leave it just short of its final state.
        if (std::fabs(local - 1) * d <= tol) local = 1;
        child->update(static_cast<float>(local));
        return;
    }
}

// The current child needs stopping only if it was started and still has a target. Clearing our own
// target then ends a running advanceTo.
void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_ && actions_[current_]->getTarget()) actions_[current_]->stop();
    ActionInterval::stop();
}

// ---------------------------------------------------------------- Spawn

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    s->actions_ = retainedCopies(actions);
    float longest = 0;
    for (FiniteTimeAction* a : s->actions_) longest = std::max(longest, a->getDuration());
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn::~Spawn() { releaseAll(actions_); }

Spawn* Spawn::clone() const { return createWithVector(clonesOf(actions_)); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Cleared for each run, since advanceTo skips children marked here and stop() leaves them
    // alone.
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::step(float dt) {
    elapsed_ += dt;
    advanceTo(isDone() ? static_cast<double>(duration_) : std::max(0.0, elapsed_));
}

void Spawn::update(float t) { advanceTo(static_cast<double>(t) * duration_); }

// With children of 1 s and 3 s, time 2 finishes the first and updates the second with 2/3. A
// finished child stays finished even if an ease later brings the time back.
void Spawn::advanceTo(double time) {
    const double tol = timeTolerance(duration_);
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* child = actions_[i];
        const double d = child->getDuration();
        // Children as long as the whole are kept running until stop(), so they can follow progress
        // beyond 1; several may tie.
        const bool longest = d >= duration_ - tol && d > tol;
        if (!longest && (d <= tol || time >= d - tol)) {
            finished_[i] = true;
            child->update(1);
            if (!target_) return;
            child->stop();
            continue;
        }
        double local = time / d;
        if (std::fabs(local - 1) * d <= tol) local = 1;
        child->update(static_cast<float>(local));
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size() && i < finished_.size(); ++i)
        if (!finished_[i] && actions_[i]->getTarget()) actions_[i]->stop();
    ActionInterval::stop();
}

// ---------------------------------------------------------------- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    action->retain();
    r->inner_ = action;
    r->times_ = times;
    r->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    return autoreleased(r);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

Repeat* Repeat::clone() const { return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // With zero repetitions the inner action is never started, and advanceTo has nothing to do.
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::step(float dt) {
    elapsed_ += dt;
    advanceTo(isDone() ? static_cast<double>(duration_) : std::max(0.0, elapsed_));
}

void Repeat::update(float t) { advanceTo(static_cast<double>(t) * duration_); }

// For three rounds of 0.5 s, a first call at time 1.2 ends the rounds at 0.5 and 1.0, then updates
// the third with (1.2 - 1.0) / 0.5 = 0.4. Unlike in Sequence, the last round is also finished and
// stopped here.
void Repeat::advanceTo(double time) {
    const double tol = timeTolerance(duration_);
    const double d = inner_->getDuration();
    while (completed_ < times_ && target_) {
        const bool zeroLength = d <= ActionInterval::timeTolerance(d);
        if (!zeroLength && time < (completed_ + 1) * d - tol) {
            double local = (time - completed_ * d) / d;
            // Only the first round may go below 0; later ones are held at their start when an ease
            // runs backwards.
            if (completed_ > 0 && local < 0) local = 0;
            inner_->update(static_cast<float>(local));
            return;
        }
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        // Restarted only if another round is due, so after the last one the inner action stays
        // stopped.
        if (++completed_ < times_) inner_->startWithTarget(target_);
    }
}

void Repeat::stop() {
    if (completed_ < times_ && inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    action->retain();
    r->inner_ = action;
    return autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const { return create(static_cast<ActionInterval*>(inner_->clone())); }

void RepeatForever::startWithTarget(Node* target) {
    // The inner action holds the elapsed time, so only the target is set here.
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    // A loop, as one step can span several rounds: with a 0.5 s action, dt = 1.2 leaves an excess
    // of 0.7, then 0.2, which starts the third round.
    while (target_ && inner_->isDone()) {
        // Read before the restart, which sets the inner action's elapsed time back to zero.
        const double excess = static_cast<double>(inner_->getElapsed()) - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // A round of no length would come round again at once: once a step is enough.
        if (inner_->getDuration() <= ActionInterval::timeTolerance(inner_->getDuration())) return;
        // The excess can be slightly negative, because isDone() already holds within the tolerance
        // before the end.
        inner_->step(static_cast<float>(std::max(0.0, excess)));
    }
}

void RepeatForever::stop() {
    // A callback may have stopped the inner action already, in which case its target is null.
    if (inner_->getTarget()) inner_->stop();
    Action::stop();
}

} // namespace eng
