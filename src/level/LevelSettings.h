// Settings shared by every level the game loads: the convert ratio.
#pragma once

#include "base/Types.h"

// The convert ratio stretches a level's positions and shapes when its objects are added to a
// world (x and y apart; circles by the mean), for a level made for another screen size. The
// game lays its levels out on its own canvas and keeps (1, 1), the default. Each component is
// clamped to 0.1 to 10.
class LevelSettings {
public:
    static LevelSettings& sharedInstance();
    void setConvertRatio(const eng::Vec2& ratio);
    const eng::Vec2& getConvertRatio() const { return ratio_; }

private:
    eng::Vec2 ratio_{1, 1};
};
