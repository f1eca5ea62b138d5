// The mining site's timed state machine (wait, ready, digging, drill placed, treasure appeared) and treasure ranks.
#include "model/Mining2.h"
#include "store/KeyValueStore.h"

#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "model/Item2.h"
#include "model/WallTime.h"

#include <algorithm>
#include <climits>

namespace {
// The base item kinds of the treasure of each rank, F to S.
const int kTresureTable[Mining2::kRankCount][Mining2::kTresureSize] = {
    {6, 7, 8, 9, 10, 12, 13, 14},    // F
    {7, 8, 9, 11, 12, 13, 14, 16},   // E
    {8, 9, 10, 11, 13, 15, 16, 18},  // D
    {6, 8, 10, 11, 12, 15, 17, 19},  // C
    {8, 9, 11, 12, 14, 16, 18, 20},  // B
    {7, 9, 10, 12, 14, 16, 19, 22},  // A
    {9, 11, 14, 15, 17, 20, 22, 23}, // S
};
// Indexed by rank in the same F to S order as kTresureTable, so the two must change together.
const char* const kRankLetters[Mining2::kRankCount] = {"F", "E", "D", "C", "B", "A", "S"};
} // namespace

// A new site starts ready (state 1). Time stamp 0 means not stamped yet, and loadData replaces it.
Mining2::Mining2() {
    const std::string base = std::string(SaveGroup::kKeyPrefix) + "Mining2";
    save_.addInt(base + ".mainState", &mainState_, 1);
    save_.addInt(base + ".timeStamp", &timeStamp_, 0);
    save_.addInt(base + ".tresureRank", &tresureRank_, 0);
    save_.addInt(base + ".rankS_count", &rankSCount_, 0);
    save_.addInt(base + ".openCount", &openCount_, 0);
}

void Mining2::setState(int state) {
    mainState_ = state;
    save_.saveDataByPointer(&mainState_);
}

void Mining2::setTimeStampNow() {
    timeStamp_ = wallSecondsNow();
    save_.saveDataByPointer(&timeStamp_);
}

// Moves at most one step per call: 0 to 1, 2 back to 1 when no drill was placed in time, and 3 to
// 4. States 1 and 4 do not expire here. The getters below do not call this, so callers refresh
// first. If the clock was set back, elapsed is negative and nothing moves.
void Mining2::renewState() {
    // 64-bit so a time stamp far in the past or future cannot wrap the difference.
    const long long elapsed = static_cast<long long>(wallSecondsNow()) - timeStamp_;
    switch (mainState_) {
    case 0:
        if (elapsed >= kWaitSeconds) setState(1);
        break;
    case 2:
        if (elapsed >= kAppearSeconds) setState(1);
        break;
    case 3:
        if (elapsed >= kAppearSeconds) setState(4);
        break;
    default: break;
    }
}

void Mining2::waitReady() {
    setState(0);
    setTimeStampNow();
}

void Mining2::digStart() {
    if (mainState_ != 1) return;
    setState(2);
    setTimeStampNow();
}

void Mining2::putDrill(Mining2TresureRank rank) {
    // A drill can only follow digStart. The new stamp makes the appearance time count from the
    // drill, not from the start of digging.
    if (mainState_ != 2) return;
    eng::StoreTransaction saving; // one commit for the whole action
    setState(3);
    setTimeStampNow();
    // The rank later indexes the treasure table, so it is stored within 0 to 6.
    tresureRank_ = std::clamp(static_cast<int>(rank), 0, kRankCount - 1);
    save_.saveDataByPointer(&tresureRank_);
    if (tresureRank_ == Mining2TresureRankS) {
        if (rankSCount_ < INT_MAX) ++rankSCount_;
        save_.saveDataByPointer(&rankSCount_);
    }
}

std::vector<int> Mining2::openTresure() {
    if (openCount_ < INT_MAX) ++openCount_;
    save_.saveDataByPointer(&openCount_);
    const int* bases = getTresureBaseKinds(tresureRank_);
    std::vector<int> kinds;
    kinds.reserve(kTresureSize);
    for (int i = 0; i < kTresureSize; ++i) {
        const int b = bases[i];
        // Each base kind yields itself or a neighbour, held within 0 to 23. Base 6 offers 5, 6 or
        // 7; base 23 offers 22, 23 or 23, so the top kind fills two of the three slots.
        const int below = b <= 0 ? 0 : b - 1;
        const int above = b + 1 >= Item2::kKindMax ? Item2::kKindMax - 1 : b + 1;
        const int choice[3] = {below, b, above};
        kinds.push_back(choice[GameUtility::nextInt(3)]);
    }
    // Opening returns the site to waiting and restarts its time.
    setState(0);
    setTimeStampNow();
    return kinds;
}

int Mining2::getRemainAppearTime() const {
    if (mainState_ != 3) return 0;
    // Can be zero or negative when the time is up but renewState has not run yet.
    return timeStamp_ + kAppearSeconds - wallSecondsNow();
}

int Mining2::getRemainDisappearTime() const {
    if (mainState_ != 3 && mainState_ != 4) return 0;
    // Uses the drill's stamp in both states, because the step from 3 to 4 leaves timeStamp_
    // unchanged.
    return timeStamp_ + kDisappearSeconds - wallSecondsNow();
}

Mining2TresureRank Mining2::getTresureRank() const {
    // Clamped again on reading, since a loaded value has not passed through putDrill.
    return static_cast<Mining2TresureRank>(std::clamp(tresureRank_, 0, kRankCount - 1));
}

const int* Mining2::getTresureBaseKinds(int rank) { return kTresureTable[std::clamp(rank, 0, kRankCount - 1)]; }

std::string Mining2::getRankChar() const { return kRankLetters[getTresureRank()]; }

std::string Mining2::getRankText() const { return std::string(LocalizedString("mine_rank")) + getRankChar(); }

std::string Mining2::getRankTextWithStars() const {
    std::string text = getRankText() + "\n";
    // One star more than the rank's index: F shows 1, S shows 7.
    for (int i = 0; i <= getTresureRank(); ++i) text += "\u2605";
    return text;
}

void Mining2::refreshTimeStamp() { setTimeStampNow(); }

void Mining2::loadData() {
    save_.loadData();
    // Left at 0, the elapsed time would be counted from the epoch and any timed state would run
    // out at once.
    if (timeStamp_ == 0) setTimeStampNow();
}
