// Timed actions that run a progress timer's percentage from one value to another.
#pragma once

#include "action/Action.h"

namespace eng {

class ProgressTimer;

// Runs the target timer's percentage to `percent` over `duration` seconds, starting from the
// timer's percentage when the action starts; a timer at 100 starts from 0, so a repeated
// fill runs again. On a target that is not a ProgressTimer it does nothing.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool init(float duration, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float to_ = 0, from_ = 0;
    ProgressTimer* timer_ = nullptr; // the target, not retained
};

// Runs the target timer's percentage from `from` to `to` over `duration` seconds.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float from, float to);
    bool init(float duration, float from, float to);
    ProgressFromTo* clone() const override;
    // The same run backwards (to -> from).
    ProgressFromTo* reverse() const;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float from_ = 0, to_ = 0;
    ProgressTimer* timer_ = nullptr; // the target, not retained
};

} // namespace eng
