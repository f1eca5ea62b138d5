// The action that plays an animation on a sprite: its display frame changes over time.
#include "action/Animate.h"

#include <cmath>

#include "assets/Animation.h"
#include "assets/SpriteFrame.h"
#include "scene/Sprite.h"

namespace eng {

// Turns elapsed time into a sprite's display frame. create() hands the animation to
// initWithAnimation(), which fixes the total length and the start fraction of each frame.
// startWithTarget() resets the playback position, and update() then moves nextFrame_ forward
// through those fractions, going back to the first frame when a new loop begins. stop() puts back
// the frame that startWithTarget() saved, if it saved one.
Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->initWithAnimation(animation);
    a->autorelease();
    return a;
}

bool Animate::initWithAnimation(Animation* animation) {
    animation->retain();
    animation_ = animation;
    initWithDuration(animation->getDuration() * float(animation->getLoops() < 1 ? 1 : animation->getLoops()));
    float total = animation->getTotalDelayUnits();
    float acc = 0;
    splitTimes_.clear();
    for (const Animation::Frame& f : animation->getFrames()) {
        // Delay units 1, 2, 1 give starts 0, 0.25 and 0.75; a total of 0 makes all starts 0
        // instead of dividing by zero.
        splitTimes_.push_back(total > 0 ? acc / total : 0);
        acc += f.delayUnits;
    }
    return true;
}

Animate::~Animate() {
    safeRelease(original_);
    safeRelease(animation_);
}

Action* Animate::clone() const { return create(animation_); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    safeRelease(original_);
    if (animation_->getRestoreOriginalFrame())
        if (auto* s = dynamic_cast<Sprite*>(target)) {
            original_ = s->getDisplayFrame();
            safeRetain(original_);
        }
    nextFrame_ = 0;
    executedLoops_ = 0;
}

void Animate::stop() {
    if (original_)
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setDisplayFrame(original_);
    safeRelease(original_);
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    unsigned loops = animation_->getLoops() < 1 ? 1 : animation_->getLoops();
    if (t < 1.0f) {
        // With 2 loops, t = 0.75 becomes 1.5: loop 1, fraction 0.5. A t of 1 skips this block,
        // since wrapping it to 0 would hide the last frames.
        t *= float(loops);
        unsigned loop = unsigned(t);
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ = loop;
        }
        t = std::fmod(t, 1.0f);
    }
    const auto& frames = animation_->getFrames();
    for (size_t i = nextFrame_; i < frames.size(); ++i) {
        // Start times never decrease, so the first one still ahead ends the search.
        if (splitTimes_[i] > t) break;
        sprite->setDisplayFrame(frames[i].frame);
        nextFrame_ = i + 1;
    }
}

} // namespace eng
