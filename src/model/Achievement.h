// The five achievements measured from the game state, their reached flags, and the report to the game service.
#pragma once

#include "save/SaveGroup.h"

#include <string>

class Status;

enum AchievementType {
    AchievementHighScore = 0, // best version-1 score
    AchievementWin = 1,       // online wins
    AchievementAttack = 2,    // level of the hero's stat 0
    AchievementDefense = 3,   // level of the hero's stat 1
    AchievementPanel = 4,     // waiting mini-game panel completion, percent
};

// The values measured from the model. GameModel implements it (its own getters of the same
// names satisfy it) and passes itself to Achievement's constructor.
class AchievementSource {
public:
    virtual ~AchievementSource() = default;
    virtual int getHighScore(int rank) = 0;
    virtual int getWinCount() = 0;
    virtual int calcPanelComp() = 0;
};

// The platform game service's achievement calls (the host's AppPlatform operations).
class AchievementService {
public:
    virtual ~AchievementService() = default;
    virtual bool isLoginedAchievement() = 0;
    virtual void resetAchievements() = 0;
    virtual void addAchievements(const std::string& id, int percent) = 0;
    virtual void sendAchievements() = 0;
};

// One row of the constant achievement table.
struct AchievementEntry {
    AchievementType type;
    int target;
    const char* platformId; // empty: not reported
};

// Keys "jp.quorbelstane.app.pindol.Achievement.reached." + entry (bool false); flags only go to true.
// status and source must outlive the achievement; the service may be null (nothing is reported).
class Achievement {
public:
    static constexpr int kEntryCount = 5;
    static const AchievementEntry& entry(int index);

    Achievement(const Status& status, AchievementSource& source, AchievementService* service);
    Achievement(const Achievement&) = delete;
    Achievement& operator=(const Achievement&) = delete;

    void setService(AchievementService* service) { service_ = service; }

    int validationId(int index) const;
    int getNowValue(AchievementType type);
    int getValue(int index);
    // measured * 100 / target clamped to 0..100 (0 for a target of 0).
    int getPercent(int index);
    // True once reached; sets and stores the flag the first time the target is met.
    bool isAchieved(int index);
    // Reports every entry's percent as one batch, when signed in to the game service.
    void sendAchievements();

    void defaultData() { save_.defaultData(); }
    void saveData() { save_.saveData(); }
    void loadData() { save_.loadData(); }
    SaveGroup& getSave() { return save_; }

private:
    int percentOf(int index);

    SaveGroup save_;
    const Status& status_;
    AchievementSource& source_;
    AchievementService* service_;
    bool reached_[kEntryCount] = {};
};
