// A persisted level with its experience on the quadratic curve t(k) = x*k*k + c (32-bit float, truncated).
#pragma once

#include "save/SaveGroup.h"

#include <string>

// Keys "jp.quorbelstane.app.pindol.Level." + name + ".level" / ".exp". Levels only rise.
class Level {
public:
    // initialLevel is the stored default; the default experience is that level's t(L - 1).
    Level(const std::string& name, int initialLevel, int levelMax, int expBase, float expFactor);
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    virtual ~Level() = default;

    int getLevel() const { return level_; }
    int getLevelMax() const { return levelMax_; }
    int getExp() const { return exp_; }
    bool isMaxLevel() const { return level_ >= levelMax_; }
    // Memory only.
    void setLevelMax(int levelMax) { levelMax_ = levelMax; }
    const std::string& getName() const { return name_; }

    // 1 for v <= 0, else min(v, level maximum).
    int validationLevel(int v) const;
    // The threshold t(k) of leaving level k.
    int threshold(int k) const;

    int getPrevExp() const;
    int getNextExp() const;
    int getRemainExp() const;
    int getNextExpByDiff() const;
    int getNowExpByDiff() const;

    // Jumps to the validated level with the experience of its start; stored when it changes.
    void setLevel(int v);
    // Adds experience and rises through every threshold reached; returns the levels gained
    // (0 and nothing changes at the maximum).
    int addExp(int amount);
    // Exactly enough experience for the next level; true when a level was gained.
    bool incLevel();

    // "Lv.<level>" below the maximum, "Lv.MAX" at it.
    std::string getLevelString() const;
    std::string toString() const { return save_.toString(); }

    void defaultData() { save_.defaultData(); }
    void saveData() { save_.saveData(); }
    void loadData() { save_.loadData(); }
    SaveGroup& getSave() { return save_; }

private:
    int level_ = 1;
    int levelMax_;
    int exp_ = 0;
    int expBase_;
    float expFactor_;
    std::string name_;
    SaveGroup save_;
    std::string keyLevel_;
    std::string keyExp_;
};
