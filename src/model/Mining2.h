// The mining site's timed state machine (wait, ready, digging, drill placed, treasure appeared) and treasure ranks.
#pragma once

#include "save/SaveGroup.h"

#include <string>
#include <vector>

enum Mining2TresureRank {
    Mining2TresureRankF = 0,
    Mining2TresureRankE = 1,
    Mining2TresureRankD = 2,
    Mining2TresureRankC = 3,
    Mining2TresureRankB = 4,
    Mining2TresureRankA = 5,
    Mining2TresureRankS = 6,
};

// Keys "jp.quorbelstane.app.pindol.Mining2" + ".mainState" (1), ".timeStamp" (0),
// ".tresureRank" (0), ".rankS_count" (0), ".openCount" (0). Times are wall-clock epoch seconds.
// States: 0 wait, 1 ready, 2 digging, 3 drill placed, 4 treasure appeared. Callers run
// renewState() before reading the state.
class Mining2 {
public:
    static constexpr int kRankCount = 7;
    static constexpr int kTresureSize = 8;
    static constexpr int kWaitSeconds = 5;
    static constexpr int kAppearSeconds = 3600;
    static constexpr int kDisappearSeconds = 86400;

    Mining2();
    Mining2(const Mining2&) = delete;
    Mining2& operator=(const Mining2&) = delete;

    int getMainState() const { return mainState_; }
    int getTimeStamp() const { return timeStamp_; }
    bool isWait() const { return mainState_ == 0 || mainState_ == 2; }
    bool isReady() const { return mainState_ == 1; }
    bool isDrill() const { return mainState_ == 3; }
    bool isAppear() const { return mainState_ == 4; }

    // Applies the timed edges: 0 -> 1 after 5 s, 2 -> 1 and 3 -> 4 after 3600 s.
    void renewState();
    // State 0 from now, whatever the state.
    void waitReady();
    // Ready -> digging; nothing in any other state.
    void digStart();
    // Digging -> drill placed with that rank; nothing in any other state.
    void putDrill(Mining2TresureRank rank);
    // The eight item kinds of the current rank's treasure (each its base kind or one off);
    // counts the opening and starts the wait. The caller hands out the items.
    std::vector<int> openTresure();

    int getRemainAppearTime() const;
    int getRemainDisappearTime() const;

    Mining2TresureRank getTresureRank() const;
    bool isRankS() const { return getTresureRank() == Mining2TresureRankS; }
    int getRankS_count() const { return rankSCount_; }
    int getOpenCount() const { return openCount_; }
    std::string getRankChar() const;
    std::string getRankText() const;
    std::string getRankTextWithStars() const;
    // The eight base item kinds of a rank's treasure (rank clamped).
    static const int* getTresureBaseKinds(int rank);

    void refreshTimeStamp();

    void defaultData() { save_.defaultData(); }
    void saveData() { save_.saveData(); }
    // Loads, and starts the clock of a fresh site (a time stamp of 0 becomes now, stored).
    void loadData();
    SaveGroup& getSave() { return save_; }

private:
    void setState(int state);
    void setTimeStampNow();

    SaveGroup save_;
    int mainState_ = 1;
    int timeStamp_ = 0;
    int tresureRank_ = 0;
    int rankSCount_ = 0;
    int openCount_ = 0;
};
