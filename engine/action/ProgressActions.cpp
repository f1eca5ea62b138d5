// Timed actions that run a progress timer's percentage from one value to another.
#include "action/ProgressActions.h"

#include "scene/ProgressTimer.h"

namespace eng {

// Interpolates a progress timer's percentage linearly between two ends as the action's time
// fraction advances. Starting the action casts the target to ProgressTimer and caches the result
// for the updates, so startWithTarget must run before update can have an effect. One variant reads
// its start value from the timer, the other is given both ends.
ProgressTo* ProgressTo::create(float duration, float percent) { return createWithInit<ProgressTo>(duration, percent); }

bool ProgressTo::init(float duration, float percent) {
    to_ = percent;
    return initWithDuration(duration);
}

// The copy takes just the duration and the end; from_ and timer_ are set when it is started.
ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    timer_ = dynamic_cast<ProgressTimer*>(target);
    from_ = timer_ ? timer_->getPercentage() : 0;
    if (from_ >= 100) from_ = 0;
}

void ProgressTo::update(float t) {
    if (timer_) timer_->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    return createWithInit<ProgressFromTo>(duration, from, to);
}

bool ProgressFromTo::init(float duration, float from, float to) {
    from_ = from;
    to_ = to;
    return initWithDuration(duration);
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    timer_ = dynamic_cast<ProgressTimer*>(target);
}

void ProgressFromTo::update(float t) {
    if (timer_) timer_->setPercentage(from_ + (to_ - from_) * t);
}

} // namespace eng
