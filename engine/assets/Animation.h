// A frame-by-frame animation: sprite frames, how long each shows, how many times it plays.
#pragma once

#include <vector>

#include "base/Ref.h"

namespace eng {

class SpriteFrame;

// Each frame shows for delayUnits x delayPerUnit seconds. The animation retains its frames.
class Animation : public Ref {
public:
    struct Frame {
        SpriteFrame* frame;
        float delayUnits;
    };

    // Every frame one unit of `delayPerUnit` seconds; null frames are skipped.
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    static Animation* create();
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1);
    const std::vector<Frame>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float s) { delayPerUnit_ = s; }
    float getTotalDelayUnits() const;
    // One play through, in seconds.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    // Whether an Animate puts the sprite's earlier frame back when it stops.
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool r) { restoreOriginalFrame_ = r; }

private:
    Animation() = default;
    std::vector<Frame> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

} // namespace eng
