// The one game model: profile, sound and its effects table, version-1 scores and coins, battle and waiting-game counters, hand-over values, button guard and notifications.
#pragma once

#include "model/Achievement.h"
#include "model/GameBaseModel.h"
#include "model/SavedRecords.h"
#include "save/SaveGroup.h"

#include <climits>
#include <memory>
#include <string>

class Status;
class Game2;

// The game's sound effects; files are found through the "se" search path.
enum SE_ID {
    SE_SPARKLE = 0,
    SE_BREAK = 1,
    SE_SWING = 2,
    SE_HEADING = 3,
    SE_CHIP = 4,
    SE_KNOCKOUT = 5,
    SE_POWERUP = 6,
    SE_DECIDE = 7, // going forward, confirming
    SE_CANCEL = 8, // going back, closing, refusing
    SE_FINISH = 9,
    SE_COIN = 10,
    SE_COUNT = 11,
    SE_SELECT = 12,
    SE_APPEAR = 13,
    SE_MAX = 14,
};

// Keys "jp.quorbelstane.app.pindol.GameModel." + highscore.0-9, scoreTotal, coin, coinTotal,
// coinUse, playCount, flagReview, flagReviewPvP, flagExistSave, flagAchievement, flagShop,
// flagCollection, flagCoinBoost, battleCount, winCount, winCRC, waitCoin, waitPanels.0-29,
// flagLocalPush, gameVersion; and "GameModel.initialized" outside the group (true once this
// installation got its defaults). The model owns its records for the life of the process.
// Main thread only.
class GameModel : public GameBaseModel, public AchievementSource {
public:
    static constexpr int kHighScoreCount = 10;
    static constexpr int kWaitPanelCount = 30;
    static constexpr int kWaitPanelMax = 9;
    static constexpr int kCoinMax = 999999999;
    static constexpr double kButtonGuardSeconds = 0.3;
    static constexpr int kLocalPushFirstId = 1000;
    static constexpr int kLocalPushLastId = 1006;
    static const std::string kInitializedKey;
    static const std::string kHighScoreKeyBase;

    // Builds the model on the first call (loading every stored value), then returns it.
    static GameModel* sharedInstance();
    // Destroys the model so the next sharedInstance() starts over (tests only: every pointer
    // into the model and its records dangles afterwards).
    static void purgeForTests();

    ~GameModel() override;

    // The sound file of an effect id; empty out of range.
    static const char* fileForSE(int id);

    void initGameAfter() override;
    void pauseBackground() override;
    void resumeForeground() override;
    void defaultAllData() override;
    void saveAllData() override;
    void loadAllData() override;
    // Registers the notifications, then ends the app.
    void terminateApp();

    Status* getStatus() { return status_.get(); }
    Achievement* getAchievement() { return achievement_.get(); }
    Game2* getGame2() { return game2_.get(); }

    // 1: version-2 world, 0: version-1 title.
    int getGameVersion() const { return gameVersion_; }
    void setGameVersion(int version);

    // --- sound effects (only while sound is on)
    void playSE(SE_ID id);
    void playSE(const char* file);
    void stopAllSE();

    // --- version-1 scores and coins
    // The 0-based rank of the new high score, or -1 when it does not enter the table.
    int registHighScore(int score);
    // Enters `score` into the descending ten-entry `table` and stores it under keyBase.rank.
    int registScore(int* table, int score, const std::string& keyBase);
    int getHighScore(int rank) override;
    int getScoreTotal() const { return scoreTotal_; }
    static int validScore(int score) { return score < 0 ? 0 : score; }
    // Coins stay within 0..999999999.
    void incrementCoin(int delta);
    void saveCoin(int n);
    void useCoin(int n);
    int getCoin() const { return coin_; }
    int getCoinTotal() const { return coinTotal_; }
    int getCoinUse() const { return coinUse_; }
    int getPlayCount() const { return playCount_; }
    void incPlayCount() { setPlayCount(playCount_ == INT_MAX ? playCount_ : playCount_ + 1); }
    void setPlayCount(int count);

    bool isReview() const { return review_; }
    void doReview();
    bool isReviewPvP() const { return reviewPvP_; }
    void doReviewPvP();
    bool isExistSave() const { return existSave_; }
    void doExistSave();
    bool getFlagAchievement() const { return flagAchievement_; }
    void setFlagAchievement(bool on);
    bool getFlagShop() const { return flagShop_; }
    void setFlagShop(bool on);
    bool getFlagCollection() const { return flagCollection_; }
    void setFlagCollection(bool on);
    bool getFlagCoinBoost() const { return flagCoinBoost_; }
    void setFlagCoinBoost(bool on);

    // --- battles against a remote player; the win count carries a CRC-32 check
    int getBattleCount() const { return battleCount_; }
    void incBattleCount();
    bool isCorrectWinCount() const;
    // 0 once the stored check no longer matches.
    int getWinCount() override;
    // Counts a win only while the check matches; a damaged count stays frozen.
    void incWinCount();
    // "battle_fighter_info" filled with the first name and the win count.
    std::string getBattleName();

    // --- the waiting mini-game
    int getWaitCoin() const { return waitCoin_; }
    void setWaitCoin(int coin);
    void addWaitCoin(int delta);
    // Panels 0..29, each 0..9; other indexes read 0 and are ignored.
    int getWaitPanel(int index) const;
    void incWaitPanel(int index);
    // Completion percent: the sum of the panels * 100 / 270.
    int calcPanelComp() override;

    // --- values handed from a play screen to the next screen (not stored)
    int getTmpScore() const { return tmpScore_; }
    void setTmpScore(int v) { tmpScore_ = v; }
    int getTmpScore0() const { return tmpScore0_; }
    void setTmpScore0(int v) { tmpScore0_ = v; }
    int getTmpScore1() const { return tmpScore1_; }
    void setTmpScore1(int v) { tmpScore1_ = v; }
    int getTmpCoin() const { return tmpCoin_; }
    void setTmpCoin(int v) { tmpCoin_ = v; }
    int getTmpStone() const { return tmpStone_; }
    void setTmpStone(int v) { tmpStone_ = v; }
    int getTmpPoint() const { return tmpPoint_; }
    void setTmpPoint(int v) { tmpPoint_ = v; }

    // --- button guard: a second tap within 0.3 s (engine clock) is dropped
    void doButtonGuard();
    bool isEnableButton();

    // --- local notifications
    bool isEnableLocalPush() const { return localPush_; }
    void setLocalPush(bool on);
    // Schedules the reminders (ids 1000-1006) when notifications are on.
    void registLocalPush();

    SaveGroup& getSave() { return save_; }

private:
    GameModel();
    void cancelLocalPush();

    SaveGroup save_;
    int highScores_[kHighScoreCount] = {};
    int scoreTotal_ = 0;
    int coin_ = 0;
    int coinTotal_ = 0;
    int coinUse_ = 0;
    int playCount_ = 0;
    bool review_ = false;
    bool reviewPvP_ = false;
    bool existSave_ = false;
    bool flagAchievement_ = false;
    bool flagShop_ = false;
    bool flagCollection_ = false;
    bool flagCoinBoost_ = false;
    std::unique_ptr<Status> status_;
    std::unique_ptr<AchievementService> achievementService_;
    std::unique_ptr<Achievement> achievement_;
    std::unique_ptr<Game2> game2_;
    std::string seFiles_[SE_MAX];
    int tmpScore_ = 0;
    int tmpCoin_ = 0;
    int tmpStone_ = 0;
    int tmpPoint_ = 0;
    int tmpScore0_ = 0;
    int tmpScore1_ = 0;
    int battleCount_ = 0;
    int winCount_ = 0;
    int winCheck_ = 0;
    int waitCoin_ = 0;
    int waitPanels_[kWaitPanelCount] = {};
    bool buttonGuard_ = false;
    double buttonGuardTime_ = 0; // engine clock, monotonic seconds
    bool localPush_ = true;
    int gameVersion_ = 1;
    SavedRecords records_; // save_, then the records made at the first initialisation
};
