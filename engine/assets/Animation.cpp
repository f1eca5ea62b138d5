// A frame-by-frame animation: sprite frames, how long each shows, how many times it plays.
#include "assets/Animation.h"

#include "assets/SpriteFrame.h"

namespace eng {

// Keeps a list of retained sprite frames with their delay weights and releases them on
// destruction. Both create() functions return an autoreleased object, so a caller that wants to
// keep it must retain it.
Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f, 1);
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

Animation::~Animation() {
    for (Frame& f : frames_) f.frame->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (!frame) return;
    frame->retain();
    // A negative weight becomes 0, so the running sum of weights never goes backwards.
    frames_.push_back({frame, delayUnits < 0 ? 0 : delayUnits});
}

float Animation::getTotalDelayUnits() const {
    float total = 0;
    for (const Frame& f : frames_) total += f.delayUnits;
    return total;
}

} // namespace eng
