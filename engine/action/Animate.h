// The action that plays an animation on a sprite: its display frame changes over time.
#pragma once

#include <vector>

#include "action/Action.h"

namespace eng {

class Animation;
class SpriteFrame;

// Lasts the animation's duration times its loops. Each frame shows from its start time (its
// share of the delay units before it); the first frame shows at once, the last at the end.
// When the animation says so, stopping puts back the frame the sprite showed before. A target
// that is not a sprite is left alone. Retains the animation.
class Animate : public ActionInterval {
public:
    // Null when the animation is null.
    static Animate* create(Animation* animation);
    ~Animate() override;

    Animation* getAnimation() const { return animation_; }
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Animate() = default;
    bool initWithAnimation(Animation* animation);

    Animation* animation_ = nullptr;
    std::vector<float> splitTimes_; // start of each frame as a fraction of one loop
    SpriteFrame* original_ = nullptr;
    size_t nextFrame_ = 0;
    unsigned executedLoops_ = 0;
};

} // namespace eng
