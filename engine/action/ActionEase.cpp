// Eases: wrappers that reshape the progress of a timed action (same duration, new pace).
#include "action/ActionEase.h"

#include <cmath>

#include "base/Types.h"

namespace eng {
namespace {

// Each ease wraps one inner action and feeds it reshaped progress. A create function makes the
// ease and hands it the inner action, which the ease retains and whose duration it takes over.
// Starting and stopping pass through to the inner action, and update sends it ease(t) between the
// ends and exactly 0 or 1 at them. The concrete classes differ in their curve, while two macros
// generate their create and clone.
constexpr float kBackOvershoot = 1.70158f;

} // namespace

// Needs a non-null inner action, which the create functions check first. Retaining the new one
// before releasing the old keeps it alive if both are the same object. The duration is read once,
// here.
bool ActionEase::initWithAction(ActionInterval* inner) {
    inner->retain();
    if (inner_) inner_->release();
    inner_ = inner;
    return initWithDuration(inner->getDuration());
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

// The ends bypass the curve, so the inner action finishes exactly even where a formula only comes
// close: 2^(10 (t - 1)) at t = 0 would give about 0.001.
void ActionEase::update(float t) { inner_->update(t <= 0 ? 0.0f : t >= 1 ? 1.0f : ease(t)); }

// An inner action without a target is not stopped. Passing the stop on matters for actions such as
// Blink, which restore the node's state there.
void ActionEase::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

// Each concrete ease needs the same three pieces; this keeps them in one line each.
#define ENG_EASE_COMMON(Name)                                                                                          \
    Name* Name::create(ActionInterval* action) {                                                                       \
        if (!action) return nullptr;                                                                                   \
        auto* e = new Name();                                                                                          \
        e->initWithAction(action);                                                                                     \
        return autoreleased(e);                                                                                        \
    }                                                                                                                  \
    Name* Name::clone() const { return create(static_cast<ActionInterval*>(inner_->clone())); }

// As above, but the rate is stored too and handed on by clone. Cloning the inner action gives the
// copy its own running state instead of sharing one action between two eases.
#define ENG_EASE_RATE_COMMON(Name)                                                                                     \
    Name* Name::create(ActionInterval* action, float rate) {                                                           \
        if (!action) return nullptr;                                                                                   \
        auto* e = new Name();                                                                                          \
        e->initWithAction(action);                                                                                     \
        e->rate_ = rate;                                                                                               \
        return autoreleased(e);                                                                                        \
    }                                                                                                                  \
    Name* Name::clone() const { return create(static_cast<ActionInterval*>(inner_->clone()), rate_); }

// --- rate

ENG_EASE_RATE_COMMON(EaseIn)
float EaseIn::ease(float t) const { return std::pow(t, rate_); }

// Undoes EaseIn of the same rate: with rate 2, t = 0.25 already gives 0.5.
ENG_EASE_RATE_COMMON(EaseOut)
float EaseOut::ease(float t) const { return std::pow(t, 1.0f / rate_); }

ENG_EASE_RATE_COMMON(EaseInOut)
float EaseInOut::ease(float t) const {
    // u runs from 0 to 2, one unit for each half, and both formulas give 0.5 at u = 1. With rate
    // 2, t = 0.75 gives u = 1.5 and 1 - 0.5 x 0.25 = 0.875.
    float u = t * 2;
    if (u < 1) return 0.5f * std::pow(u, rate_);
    return 1.0f - 0.5f * std::pow(2 - u, rate_);
}

// --- bounce

float EaseBounceOut::bounce(float t) {
    // 7.5625 is 2.75 squared, so this first fall reaches exactly 1 at t = 1 / 2.75.
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        // Shifts t to the middle of the hop, its lowest point. The edges lie 0.5 / 2.75 away,
        // where 0.25 + 0.75 = 1 joins the neighbouring pieces. The later hops work alike, with
        // 0.0625 + 0.9375 and 0.015625 + 0.984375.
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

ENG_EASE_COMMON(EaseBounceOut)
float EaseBounceOut::ease(float t) const { return bounce(t); }

ENG_EASE_COMMON(EaseBounceIn)
float EaseBounceIn::ease(float t) const { return 1 - EaseBounceOut::bounce(1 - t); }

ENG_EASE_COMMON(EaseBounceInOut)
float EaseBounceInOut::ease(float t) const {
    // Each half runs its curve at double speed and half height, and they meet at 0.5. For t =
    // 0.25, bounce(0.5) is 0.765625, so the result is about 0.117.
    if (t < 0.5f) return 0.5f * (1 - EaseBounceOut::bounce(1 - 2 * t));
    return 0.5f * EaseBounceOut::bounce(2 * t - 1) + 0.5f;
}

// --- back

ENG_EASE_COMMON(EaseBackIn)
float EaseBackIn::ease(float t) const {
    const float s = kBackOvershoot;
    // Negative until t = s / (s + 1), about 0.63, with its lowest value near -0.1 at t = 0.42.
    return t * t * ((s + 1) * t - s);
}

ENG_EASE_COMMON(EaseBackOut)
float EaseBackOut::ease(float t) const {
    const float s = kBackOvershoot;
    float u = t - 1;
    // The mirror image of the in curve: u runs from -1 to 0, and the result peaks near 1.1 at
    // about t = 0.58.
    return u * u * ((s + 1) * u + s) + 1;
}

ENG_EASE_COMMON(EaseBackInOut)
float EaseBackInOut::ease(float t) const {
    // Each half is scaled by 0.5, which would also halve the overshoot. The larger s, about 2.595,
    // dips to about -0.2 before halving, so roughly 0.1 remains.
    const float s = kBackOvershoot * 1.525f;
    float u = t * 2;
    if (u < 1) return 0.5f * u * u * ((s + 1) * u - s);
    // Moves the second half to -1..0. At u = -1 it gives 0.5 x (-1 + 2) = 0.5, where the first
    // half ends.
    u -= 2;
    return 0.5f * (u * u * ((s + 1) * u + s) + 2);
}

// --- sine

ENG_EASE_COMMON(EaseSineIn)
float EaseSineIn::ease(float t) const { return 1 - std::cos(t * kPi / 2); }

ENG_EASE_COMMON(EaseSineOut)
float EaseSineOut::ease(float t) const { return std::sin(t * kPi / 2); }

ENG_EASE_COMMON(EaseSineInOut)
float EaseSineInOut::ease(float t) const { return 0.5f * (1 - std::cos(t * kPi)); }

// --- exponential

ENG_EASE_COMMON(EaseExponentialIn)
float EaseExponentialIn::ease(float t) const { return std::pow(2.0f, 10 * (t - 1)); }

// At t = 1 this formula gives about 0.999; update supplies the exact 1 itself.
ENG_EASE_COMMON(EaseExponentialOut)
float EaseExponentialOut::ease(float t) const { return 1 - std::pow(2.0f, -10 * t); }

ENG_EASE_COMMON(EaseExponentialInOut)
float EaseExponentialInOut::ease(float t) const {
    // u runs from -1 to 1, and both branches tend to 0.5 at u = 0. For t = 0.6, u = 0.2 and the
    // result is 1 - 0.5 x 0.25 = 0.875.
    float u = t * 2 - 1;
    if (u < 0) return 0.5f * std::pow(2.0f, 10 * u);
    return 1 - 0.5f * std::pow(2.0f, -10 * u);
}

#undef ENG_EASE_COMMON
#undef ENG_EASE_RATE_COMMON

} // namespace eng
