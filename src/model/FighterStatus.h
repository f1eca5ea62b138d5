// One levelled stat of a version-2 fighter (hit points or attack) and its value at the current level.
#pragma once

#include "model/Level.h"

#include <string>

enum FighterStatusType {
    FighterStatusHp = 0,
    FighterStatusAtk = 1,
};

// A Level named fighter name + ".hp" / ".atk", starting at level 1. Its value grows linearly to
// 1.6 times the base at the level cap.
class FighterStatus : public Level {
public:
    FighterStatus(const std::string& name, int levelCap, int costBase, float costFactor, double base);

    // base + value per level * level.
    double getValue() const { return base_ + perLevel_ * getLevel(); }
    double getBase() const { return base_; }
    double getValuePerLevel() const { return perLevel_; }

private:
    double base_;
    double perLevel_;
};
