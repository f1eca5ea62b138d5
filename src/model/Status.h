// The version-1 hero's two levelled stats: 0 attack and 1 defense ("hero.0", "hero.1").
#pragma once

#include "model/Level.h"

#include <memory>
#include <string>

class Status {
public:
    Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    // Stats are 0 and 1; anything else is treated as 1 (below 0 as 0).
    int getLevel(int stat) const { return level(stat).getLevel(); }
    bool isMaxLevel(int stat) const { return level(stat).isMaxLevel(); }
    int getLevelMax() const { return 99; }
    // The experience step of the stat's current level.
    int getNextExp(int stat) const { return level(stat).getNextExpByDiff(); }
    // True when the experience gained at least one level.
    bool levelUp(int stat, int exp) { return level(stat).addExp(exp) > 0; }
    int validationType(int stat) const { return stat; }
    std::string toString() const { return std::string(); }

    Level& getStat(int stat) { return level(stat); }

    void defaultData();
    void saveData();
    void loadData();

private:
    Level& level(int stat) const { return stat <= 0 ? *stats_[0] : *stats_[1]; }
    std::unique_ptr<Level> stats_[2];
};
