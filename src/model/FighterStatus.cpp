// One levelled stat of a version-2 fighter (hit points or attack) and its value at the current level.
#include "model/FighterStatus.h"

FighterStatus::FighterStatus(const std::string& name, int levelCap, int costBase, float costFactor, double base)
    : Level(name, 1, levelCap, costBase, costFactor), base_(base),
      // 0.6 as the float nearest to it, widened: the stored curve of the game depends on it.
      perLevel_(base * static_cast<double>(0.6f) / levelCap) {}
