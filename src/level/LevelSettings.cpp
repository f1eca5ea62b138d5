// Settings shared by every level the game loads: the convert ratio.
#include "level/LevelSettings.h"

#include <algorithm>
#include <cmath>

namespace {
float clampRatio(float r) { return std::isfinite(r) ? std::min(10.0f, std::max(0.1f, r)) : 1.0f; }
} // namespace

LevelSettings& LevelSettings::sharedInstance() {
    static LevelSettings settings;
    return settings;
}

void LevelSettings::setConvertRatio(const eng::Vec2& ratio) { ratio_ = {clampRatio(ratio.x), clampRatio(ratio.y)}; }
