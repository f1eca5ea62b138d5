// The five achievements measured from the game state, their reached flags, and the report to the game service.
#include "model/Achievement.h"

#include "common/ProductSettings.h"
#include "model/Status.h"

namespace {
// Product settings: the ids registered with the platform game service.
const AchievementEntry kAchievements[Achievement::kEntryCount] = {
    {AchievementHighScore, 30, ProductSettings::kAchievementScore30},
    {AchievementWin, 100, ProductSettings::kAchievementWin100},
    {AchievementAttack, 99, ProductSettings::kAchievementAttack99},
    {AchievementDefense, 99, ProductSettings::kAchievementDefense99},
    {AchievementPanel, 100, ProductSettings::kAchievementPanel100},
};
} // namespace

// Clamps instead of failing: -1 gives row 0 and 7 gives row 4, so the reference is always to a
// real row.
const AchievementEntry& Achievement::entry(int index) {
    return kAchievements[index < 0 ? 0 : (index >= kEntryCount ? kEntryCount - 1 : index)];
}

Achievement::Achievement(const Status& status, AchievementSource& source, AchievementService* service)
    : status_(status), source_(source), service_(service) {
    // The row index is part of the save key, so reordering the table would attach stored flags to
    // different achievements. The flags are registered by address.
    const std::string base = std::string(SaveGroup::kKeyPrefix) + "Achievement.reached.";
    for (int i = 0; i < kEntryCount; ++i) save_.addBoolean(base + std::to_string(i), &reached_[i], false);
}

int Achievement::validationId(int index) const {
    return index < 0 ? 0 : (index >= kEntryCount ? kEntryCount - 1 : index);
}

int Achievement::getNowValue(AchievementType type) {
    switch (type) {
    case AchievementHighScore: return source_.getHighScore(0);
    case AchievementWin: return source_.getWinCount();
    case AchievementAttack: return status_.getLevel(0);
    case AchievementDefense: return status_.getLevel(1);
    case AchievementPanel: return source_.calcPanelComp();
    }
    // Reached only by a value outside the enum, which counts as no progress.
    return 0;
}

int Achievement::getValue(int index) { return getNowValue(entry(index).type); }

int Achievement::percentOf(int index) {
    const AchievementEntry& e = entry(index);
    // Guards the division below. That division truncates: 17 of 30 gives 56, and 29 of 30 gives
    // 96, so 100 appears only once the target is met.
    if (e.target == 0) return 0;
    // 64-bit so that a large measured value cannot wrap below the target.
    long long p = static_cast<long long>(getNowValue(e.type)) * 100 / e.target;
    if (p > 100) p = 100;
    if (p < 0) p = 0;
    return static_cast<int>(p);
}

int Achievement::getPercent(int index) { return percentOf(validationId(index)); }

bool Achievement::isAchieved(int index) {
    const int i = validationId(index);
    // A reached flag settles the answer, so a measured value that drops later doesn't undo it.
    if (reached_[i]) return true;
    if (getNowValue(entry(i).type) >= entry(i).target) {
        reached_[i] = true;
        // Stores just this flag at once, identified by the address registered in the constructor.
        save_.saveDataByPointer(&reached_[i]);
        return true;
    }
    return false;
}

// Percentages come from current measurements, not from the reached flags. The reset comes first so
// that the batch holds only the entries added below.
void Achievement::sendAchievements() {
    if (service_ == nullptr || !service_->isLoginedAchievement()) return;
    service_->resetAchievements();
    for (int i = 0; i < kEntryCount; ++i) {
        const AchievementEntry& e = entry(i);
        const int percent = percentOf(i);
        // Rows with a null or empty id are left out of the report but still work in isAchieved and
        // getPercent.
        if (e.platformId != nullptr && e.platformId[0] != '\0') service_->addAchievements(e.platformId, percent);
    }
    service_->sendAchievements();
}
