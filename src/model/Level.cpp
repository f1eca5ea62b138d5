// A persisted level with its experience on the quadratic curve t(k) = x*k*k + c (32-bit float, truncated).
#include "model/Level.h"
#include "store/KeyValueStore.h"

#include <climits>

// Keeps a level and its total experience in step on a quadratic curve and stores both. Experience
// is never reset on a rise: threshold(k) is the total at which level k is left, so level L starts
// at threshold(L - 1). addExp climbs as many thresholds as the total reaches, incLevel feeds it
// the exact gap, and setLevel jumps straight to a level's start. The getters return 0 at the
// maximum, where no next threshold counts.
Level::Level(const std::string& name, int initialLevel, int levelMax, int expBase, float expFactor)
    : levelMax_(levelMax), expBase_(expBase), expFactor_(expFactor), name_(name) {
    const std::string base = std::string(SaveGroup::kKeyPrefix) + "Level." + name;
    keyLevel_ = base + ".level";
    keyExp_ = base + ".exp";
    save_.addInt(keyLevel_, &level_, initialLevel);
    save_.addInt(keyExp_, &exp_, initialLevel > 1 ? threshold(initialLevel - 1) : 0);
}

int Level::validationLevel(int v) const {
    if (v <= 0) return 1;
    return v < levelMax_ ? v : levelMax_;
}

int Level::threshold(int k) const {
    const float kf = static_cast<float>(k);
    const float t = expFactor_ * kf * kf + static_cast<float>(expBase_);
    // INT_MAX has no exact float, so the test uses 2^31; converting a float outside the int range
    // would be undefined.
    if (t >= 2147483648.0f) return INT_MAX;
    if (t <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(t);
}

int Level::getPrevExp() const { return level_ > 1 ? threshold(level_ - 1) : 0; }

int Level::getNextExp() const { return isMaxLevel() ? 0 : threshold(level_); }

int Level::getRemainExp() const { return isMaxLevel() ? 0 : threshold(level_) - exp_; }

int Level::getNextExpByDiff() const {
    if (isMaxLevel()) return 0;
    return threshold(level_) - getPrevExp();
}

int Level::getNowExpByDiff() const {
    if (isMaxLevel()) return 0;
    return exp_ - getPrevExp();
}

void Level::setLevel(int v) {
    v = validationLevel(v);
    if (v == level_) return;
    eng::StoreTransaction saving; // one commit for the whole action
    level_ = v;
    // Level 1 starts at 0, not at threshold(0), which would be expBase_. With factor 10 and base
    // 0, setLevel(3) gives threshold(2) = 40.
    exp_ = v > 1 ? threshold(v - 1) : 0;
    save_.saveDataByPointer(&level_);
    save_.saveDataByPointer(&exp_);
}

int Level::addExp(int amount) {
    if (isMaxLevel()) return 0;
    eng::StoreTransaction saving; // one commit for the whole action
    // Saturate rather than wrap: a huge grant must not turn the experience negative.
    long long sum = static_cast<long long>(exp_) + amount;
    if (sum > INT_MAX) sum = INT_MAX;
    if (sum < INT_MIN) sum = INT_MIN;
    exp_ = static_cast<int>(sum);
    save_.saveDataByPointer(&exp_);
    int gained = 0;
    // With factor 10 and base 0, adding 50 at level 1 passes 10 and 40 but not 90, so the level
    // ends at 3 and 2 is returned. The test for a positive threshold stops a curve with zero or
    // negative values from giving levels for no experience.
    while (level_ < levelMax_ && threshold(level_) > 0 && exp_ >= threshold(level_)) {
        ++level_;
        ++gained;
    }
    if (gained > 0) save_.saveDataByPointer(&level_);
    return gained;
}

bool Level::incLevel() {
    if (isMaxLevel()) return addExp(0) > 0;
    return addExp(threshold(level_) - exp_) > 0;
}

std::string Level::getLevelString() const {
    return isMaxLevel() ? std::string("Lv.MAX") : "Lv." + std::to_string(level_);
}
