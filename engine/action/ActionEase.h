// Eases: wrappers that reshape the progress of a timed action (same duration, new pace).
#pragma once

#include "action/Action.h"

namespace eng {

// An ease runs its inner action with progress f(t) instead of t. Every f has f(0) = 0 and
// f(1) = 1 exactly; in between some overshoot (back) or come back (bounce), which the inner
// action carries past its ends. Progress outside [0, 1] handed in by an outer ease is clamped
// first. create() returns an autoreleased ease, or null without an inner action.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_; }

    // The shape itself, for t in [0, 1].
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* inner);
    ActionInterval* inner_ = nullptr;
};

// Eases with a rate: in = t^rate, out = t^(1/rate),
// in-out = 0.5 (2t)^rate for t < 0.5, else 1 - 0.5 (2 - 2t)^rate.
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return rate_; }

protected:
    float rate_ = 2;
};

class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    float ease(float t) const override;
};

class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    float ease(float t) const override;
};

class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    float ease(float t) const override;
};

// Bounces: out lands like a dropped ball (7.5625 t^2 over the first 1/2.75, then three
// shrinking hops peaking back at 1); in is its mirror image 1 - out(1 - t); in-out joins both.
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    EaseBounceOut* clone() const override;
    float ease(float t) const override;
    static float bounce(float t);
};

class EaseBounceIn : public ActionEase {
public:
    static EaseBounceIn* create(ActionInterval* action);
    EaseBounceIn* clone() const override;
    float ease(float t) const override;
};

class EaseBounceInOut : public ActionEase {
public:
    static EaseBounceInOut* create(ActionInterval* action);
    EaseBounceInOut* clone() const override;
    float ease(float t) const override;
};

// Backs off before going (in), overshoots before settling (out), or both (in-out), with the
// overshoot s = 1.70158 (in-out uses s x 1.525):
//   in  = t^2 ((s + 1) t - s)
//   out = u^2 ((s + 1) u + s) + 1 with u = t - 1
//   in-out: u = 2t; u < 1: 0.5 u^2 ((s' + 1) u - s'); else u -= 2: 0.5 (u^2 ((s' + 1) u + s') + 2)
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    EaseBackIn* clone() const override;
    float ease(float t) const override;
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut* clone() const override;
    float ease(float t) const override;
};

class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* action);
    EaseBackInOut* clone() const override;
    float ease(float t) const override;
};

// Sine: in = 1 - cos(t pi/2), out = sin(t pi/2), in-out = 0.5 (1 - cos(t pi)).
class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    EaseSineIn* clone() const override;
    float ease(float t) const override;
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    EaseSineOut* clone() const override;
    float ease(float t) const override;
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    EaseSineInOut* clone() const override;
    float ease(float t) const override;
};

// Exponential: in = 2^(10 (t - 1)), out = 1 - 2^(-10 t), in-out = half of each
// (0.5 x 2^(10 (2t - 1)) below 0.5, 1 - 0.5 x 2^(-10 (2t - 1)) above).
class EaseExponentialIn : public ActionEase {
public:
    static EaseExponentialIn* create(ActionInterval* action);
    EaseExponentialIn* clone() const override;
    float ease(float t) const override;
};

class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* action);
    EaseExponentialOut* clone() const override;
    float ease(float t) const override;
};

class EaseExponentialInOut : public ActionEase {
public:
    static EaseExponentialInOut* create(ActionInterval* action);
    EaseExponentialInOut* clone() const override;
    float ease(float t) const override;
};

} // namespace eng
