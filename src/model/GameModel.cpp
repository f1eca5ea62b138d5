// The one game model: profile, sound and its effects table, version-1 scores and coins, battle and waiting-game counters, hand-over values, button guard and notifications.
#include "model/GameModel.h"

#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "common/AppPlatform.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "core/Clock.h"
#include "model/Game2.h"
#include "model/Status.h"
#include "store/KeyValueStore.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

// Creates the one model on demand, binds its stored fields to keys in save_, and loads them
// together with the records built at the first initialisation. Setters follow one pattern: change
// the member, then write just that member by its address; several actions that touch more than one
// value hold a StoreTransaction so the values land together. Defaulting, saving and loading
// everything run through the base class first and then through records_. Status, Achievement and
// Game2 exist once initGameAfter has built them, and leaving or re-entering the app pauses or
// resumes sound and Game2 and schedules or cancels the reminders.
const std::string GameModel::kInitializedKey = std::string(SaveGroup::kKeyPrefix) + "GameModel.initialized";
// The constructor and registHighScore both build rank keys from this base with makeSaveKey; if the
// two differed, saved scores would not be found by the next load.
const std::string GameModel::kHighScoreKeyBase = std::string(SaveGroup::kKeyPrefix) + "GameModel.highscore";

namespace {

// Indexed by SE_ID, so the order must follow the enum. A new effect needs an entry here too: a
// missing one leaves a null pointer, which initGameAfter would then assign to a std::string.
const char* const kSeFiles[SE_MAX] = {
    "OMT001_03S008.mp3",  // SE_SPARKLE
    "OMT004_03S002.mp3",  // SE_BREAK
    "OMT004_15S004.mp3",  // SE_SWING
    "OMT004_06S001.mp3",  // SE_HEADING
    "OMT004_03S004.mp3",  // SE_CHIP
    "OMT001_13S011.mp3",  // SE_KNOCKOUT
    "OMT004_20S005.mp3",  // SE_POWERUP
    "Bass High Lite.mp3", // SE_DECIDE
    "Let Down Synth.mp3", // SE_CANCEL
    "OMT004_13S018.mp3",  // SE_FINISH
    "OMT004_14S044.mp3",  // SE_COIN
    "Snap Attack.mp3",    // SE_COUNT
    "OMT004_03S001.mp3",  // SE_SELECT
    "OMT001_18S010.mp3",  // SE_APPEAR
};

// The reminders scheduled when the app leaves: mining site, coin robot, and coming back.
constexpr int kPushMineFinish = 1000;
// These ids must stay between kLocalPushFirstId and kLocalPushLastId, because cancelLocalPush
// passes just those two bounds. A reminder numbered 1007 would need the last id raised as well.
constexpr int kPushMine12Hour = 1001;
constexpr int kPushCoinDay1 = 1002;
constexpr int kPushCoinDay2 = 1003;
constexpr int kPushCoinDay3 = 1004;
constexpr int kPushWeek1 = 1005;
constexpr int kPushMonth1 = 1006;

// Takes 64-bit input so that callers can add first and narrow afterwards without overflow.
int clampInt(long long v, long long lo, long long hi) { return static_cast<int>(v < lo ? lo : (v > hi ? hi : v)); }

// Widens before adding, so a counter sticks at the int limit instead of wrapping: 2147483600 + 100
// gives 2147483647.
int saturatingAdd(int a, long long b) { return clampInt(static_cast<long long>(a) + b, INT_MIN, INT_MAX); }

// The achievement report goes to the platform game service of the host.
class PlatformAchievementService : public AchievementService {
public:
    bool isLoginedAchievement() override { return AppPlatform::IsLoginedAchievement(); }
    void resetAchievements() override { AppPlatform::ResetAchievements(); }
    void addAchievements(const std::string& id, int percent) override {
        AppPlatform::AddAchievements(id.c_str(), percent);
    }
    void sendAchievements() override { AppPlatform::SendAchievements(); }
};

// Function-local, so the mutex is constructed on first use and does not depend on the
// initialisation order of other statics.
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

// Returns a reference to the pointer itself, which lets sharedInstance fill the slot and
// purgeForTests empty it.
GameModel*& instanceSlot() {
    static GameModel* instance = nullptr;
    return instance;
}

} // namespace

// --- life

GameModel* GameModel::sharedInstance() {
    GameModel* model;
    {
        // The lock covers creation alone. std::mutex is not recursive, so a nested
        // sharedInstance() call made while it is held would block on itself.
        std::lock_guard<std::mutex> lock(instanceMutex());
        GameModel*& slot = instanceSlot();
        if (!slot) slot = new GameModel();
        model = slot;
    }
    // Outside the lock: the first initialisation may reach sharedInstance() again, and then
    // finds the work already marked as done.
    model->initGameAfter();
    return model;
}

void GameModel::purgeForTests() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    delete instanceSlot();
    instanceSlot() = nullptr;
    // Clears the flag with the instance, so the app's handlers wait for the next model to finish
    // its initialisation.
    GameModelInitialized = false;
}

// Each registration ties a key to a member's address and a default. That same address is what the
// setters later hand to saveDataByPointer, so a stored member that is not registered here has no
// key to be written under.
GameModel::GameModel() {
    const std::string base = std::string(SaveGroup::kKeyPrefix) + "GameModel.";
    for (int i = 0; i < kHighScoreCount; ++i)
        save_.addInt(GameUtility::makeSaveKey(kHighScoreKeyBase, i), &highScores_[i], 0);
    save_.addInt(base + "scoreTotal", &scoreTotal_, 0);
    save_.addInt(base + "coin", &coin_, 0);
    save_.addInt(base + "coinTotal", &coinTotal_, 0);
    save_.addInt(base + "coinUse", &coinUse_, 0);
    save_.addInt(base + "playCount", &playCount_, 0);
    save_.addBoolean(base + "flagReview", &review_, false);
    save_.addBoolean(base + "flagReviewPvP", &reviewPvP_, false);
    save_.addBoolean(base + "flagExistSave", &existSave_, false);
    save_.addBoolean(base + "flagAchievement", &flagAchievement_, false);
    save_.addBoolean(base + "flagShop", &flagShop_, false);
    save_.addBoolean(base + "flagCollection", &flagCollection_, false);
    save_.addBoolean(base + "flagCoinBoost", &flagCoinBoost_, false);
    save_.addInt(base + "battleCount", &battleCount_, 0);
    save_.addInt(base + "winCount", &winCount_, 0);
    // The default check has to be the CRC of the default count 0. With a plain 0 here the check
    // would be compared against the CRC of 0, and a mismatch would freeze the win count from the
    // start.
    save_.addInt(base + "winCRC", &winCheck_, static_cast<int>(GameUtility::crc32OfInt(0)));
    save_.addInt(base + "waitCoin", &waitCoin_, 0);
    for (int i = 0; i < kWaitPanelCount; ++i)
        save_.addInt(GameUtility::makeSaveKey(base + "waitPanels", i), &waitPanels_[i], 0);
    save_.addBoolean(base + "flagLocalPush", &localPush_, true);
    save_.addInt(base + "gameVersion", &gameVersion_, 1);
    records_.add(&save_);
}

// Defined here because the header only forward-declares Status and Game2, and unique_ptr needs the
// complete types to delete them.
GameModel::~GameModel() = default;

const char* GameModel::fileForSE(int id) { return (id >= 0 && id < SE_MAX) ? kSeFiles[id] : ""; }

void GameModel::initGameAfter() {
    if (initialized_) return;
    // Set before the work starts, so a nested sharedInstance() returns at once instead of
    // recursing. Such a nested caller can still find status_, achievement_ or game2_ null.
    initialized_ = true;
    musicState_ = MusicStateStopped;
    pauseOwner_ = 0;

    eng::AudioEngine* audio = eng::AudioEngine::shared();
    for (int id = 0; id < SE_MAX; ++id) {
        seFiles_[id] = kSeFiles[id];
        audio->preloadEffect(seFiles_[id]);
    }

    status_ = std::make_unique<Status>();
    achievementService_ = std::make_unique<PlatformAchievementService>();
    // Achievement receives the status, this model as its score source, and the service as a raw
    // pointer, so the first two objects must be made before it. The members are declared in the
    // same order, so destruction removes achievement_ before what it was given.
    achievement_ = std::make_unique<Achievement>(*status_, *this, achievementService_.get());
    game2_ = std::make_unique<Game2>();
    // The new records must join the list before the defaults and the load below, or those passes
    // would skip them.
    records_.add(status_.get());
    records_.add(achievement_.get());
    records_.add(game2_.get());

    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    {
        // A fresh installation's defaults, the flag saying they are there and what the first
        // load sets up are one commit: a kill during the first launch leaves all or nothing.
        eng::StoreTransaction saving(store);
        // Without a store the defaults are still applied in memory; there is just no flag to
        // record. The key is kept apart from save_, so it is not one of the values that defaulting
        // resets.
        if (!store || !store->getBool(kInitializedKey, false)) {
            defaultAllData();
            if (store) {
                store->setBool(kInitializedKey, true);
                store->flush();
            }
        }
        // Runs on a fresh installation as well, right after the defaults were set.
        loadAllData();
    }

    // Has to follow the load, which brings in the stored value of localPush_. The player is back,
    // so reminders left from the last exit no longer apply.
    if (localPush_) cancelLocalPush();
    // Last step, so the background and foreground handlers are held off until the records are
    // built and loaded.
    GameModelInitialized = true;
}

void GameModel::defaultAllData() {
    eng::StoreTransaction saving;
    GameBaseModel::defaultAllData();
    records_.defaultData();
}

void GameModel::saveAllData() {
    eng::StoreTransaction saving;
    GameBaseModel::saveAllData();
    records_.saveData();
}

void GameModel::loadAllData() {
    // Loading can write too: Mining2::loadData, for example, stamps the current time when it finds
    // 0.
    eng::StoreTransaction saving;
    GameBaseModel::loadAllData();
    records_.loadData();
}

void GameModel::pauseBackground() {
    // The owner id matters on return: resumeSound acts only for the owner that paused, so music
    // paused earlier by someone else stays paused.
    pauseSound(kPauseOwnerBackground);
    if (game2_) game2_->pauseBackground();
    registLocalPush();
}

void GameModel::resumeForeground() {
    resumeSound(kPauseOwnerBackground);
    if (game2_) game2_->resumeForeground();
    if (localPush_) cancelLocalPush();
}

void GameModel::terminateApp() {
    // Must come before TerminateApp, since control may not return from it.
    registLocalPush();
    AppPlatform::TerminateApp();
}

void GameModel::setGameVersion(int version) {
    // Out-of-range versions are pulled to the nearest valid one: -3 becomes 0 and 7 becomes 1. If
    // the result equals the current version, nothing is written.
    const int v = version < 0 ? 0 : (version > 1 ? 1 : version);
    if (v == gameVersion_) return;
    gameVersion_ = v;
    save_.saveDataByPointer(&gameVersion_);
}

// --- sound effects

void GameModel::playSE(SE_ID id) {
    // The range check also covers integers cast to SE_ID, and SE_MAX itself, which would index
    // past both tables.
    if (!soundOn_ || id < 0 || id >= SE_MAX) return;
    // The table is filled at the first initialisation; before that the constant names serve.
    const std::string& file = seFiles_[id].empty() ? std::string(kSeFiles[id]) : seFiles_[id];
    eng::AudioEngine::shared()->playEffect(file, false);
}

void GameModel::playSE(const char* file) {
    if (!soundOn_ || !file) return;
    eng::AudioEngine::shared()->playEffect(file, false);
}

void GameModel::stopAllSE() { eng::AudioEngine::shared()->stopAllEffects(); }

// --- version-1 scores and coins

int GameModel::registHighScore(int score) {
    eng::StoreTransaction saving; // one commit for the whole action
    if (score > 0) {
        // Each positive score counts towards the total, including one that is refused by the table
        // below.
        scoreTotal_ = saturatingAdd(scoreTotal_, score);
        save_.saveDataByPointer(&scoreTotal_);
    }
    return registScore(highScores_, score, kHighScoreKeyBase);
}

// The table must hold kHighScoreCount values in descending order. The scan therefore meets an
// equal score before any smaller one. With 500, 300, 100, a score of 300 returns -1, while 400
// takes rank 1 and gives 500, 400, 300, 100.
int GameModel::registScore(int* table, int score, const std::string& keyBase) {
    if (!table || score <= 0) return -1;
    int place = -1;
    for (int rank = 0; rank < kHighScoreCount; ++rank) {
        if (score == table[rank]) return -1; // an equal score is never entered twice
        if (score > table[rank]) {
            place = rank;
            break;
        }
    }
    if (place < 0) return -1;
    // Shifts from the bottom upwards, so each value is copied before its slot is overwritten; the
    // last entry drops out.
    for (int rank = kHighScoreCount - 1; rank > place; --rank) table[rank] = table[rank - 1];
    table[place] = score;
    // Writes through the store directly because the table is the caller's and need not be
    // registered in save_. All ranks are written since the shift may have moved them. Without a
    // store the new order stays in memory only.
    if (eng::KeyValueStore* store = eng::KeyValueStore::shared()) {
        for (int rank = 0; rank < kHighScoreCount; ++rank)
            store->setInt(GameUtility::makeSaveKey(keyBase, rank), table[rank]);
        store->flush();
    }
    return place;
}

int GameModel::getHighScore(int rank) { return (rank >= 0 && rank < kHighScoreCount) ? highScores_[rank] : 0; }

void GameModel::incrementCoin(int delta) {
    // Adds in 64 bits, then clamps: 999999990 + 50 ends at 999999999, and 20 - 50 ends at 0.
    coin_ = clampInt(static_cast<long long>(coin_) + delta, 0, kCoinMax);
    save_.saveDataByPointer(&coin_);
}

void GameModel::saveCoin(int n) {
    eng::StoreTransaction saving; // one commit for the whole action
    if (n > 0) {
        // The running total takes the full n even when the balance is cut off at kCoinMax. A
        // negative n leaves the total alone and only lowers the balance.
        coinTotal_ = saturatingAdd(coinTotal_, n);
        save_.saveDataByPointer(&coinTotal_);
    }
    incrementCoin(n);
}

void GameModel::useCoin(int n) {
    eng::StoreTransaction saving; // one commit for the whole action
    if (n > 0) {
        // Counts the amount asked for, while the balance stops at 0: spending 50 with 20 left adds
        // 50 here and leaves 0 coins.
        coinUse_ = saturatingAdd(coinUse_, n);
        save_.saveDataByPointer(&coinUse_);
    }
    // -INT_MIN does not exist; the clamp to 0..max gives the same result for any big delta.
    incrementCoin(n == INT_MIN ? INT_MAX : -n);
}

void GameModel::setPlayCount(int count) {
    playCount_ = count;
    save_.saveDataByPointer(&playCount_);
}

void GameModel::doReview() {
    // A one-way flag: later calls return without another write, and no setter turns it off. The
    // next two methods work the same way.
    if (review_) return;
    review_ = true;
    save_.saveDataByPointer(&review_);
}

void GameModel::doReviewPvP() {
    if (reviewPvP_) return;
    reviewPvP_ = true;
    save_.saveDataByPointer(&reviewPvP_);
}

void GameModel::doExistSave() {
    if (existSave_) return;
    existSave_ = true;
    save_.saveDataByPointer(&existSave_);
}

void GameModel::setFlagAchievement(bool on) {
    flagAchievement_ = on;
    save_.saveDataByPointer(&flagAchievement_);
}

void GameModel::setFlagShop(bool on) {
    flagShop_ = on;
    save_.saveDataByPointer(&flagShop_);
}

void GameModel::setFlagCollection(bool on) {
    flagCollection_ = on;
    save_.saveDataByPointer(&flagCollection_);
}

void GameModel::setFlagCoinBoost(bool on) {
    flagCoinBoost_ = on;
    save_.saveDataByPointer(&flagCoinBoost_);
}

// --- battle counters

void GameModel::incBattleCount() {
    battleCount_ = saturatingAdd(battleCount_, 1);
    save_.saveDataByPointer(&battleCount_);
}

bool GameModel::isCorrectWinCount() const {
    // The CRC is kept in a signed member because it is registered as an int; values above INT_MAX
    // appear negative there, and the cast back restores the same 32 bits.
    return static_cast<uint32_t>(winCheck_) == GameUtility::crc32OfInt(winCount_);
}

int GameModel::getWinCount() { return isCorrectWinCount() ? winCount_ : 0; }

void GameModel::incWinCount() {
    // Checked before anything changes: computing a new check over a damaged count would make it
    // count as valid again.
    if (!isCorrectWinCount()) return;
    // The count and its check are one commit: a kill between them would freeze the count.
    eng::StoreTransaction saving;
    winCount_ = saturatingAdd(winCount_, 1);
    save_.saveDataByPointer(&winCount_);
    winCheck_ = static_cast<int>(GameUtility::crc32OfInt(winCount_));
    save_.saveDataByPointer(&winCheck_);
}

std::string GameModel::getBattleName() {
    // Goes through getWinCount, so a damaged count is shown as 0 rather than its raw value.
    return LocalizedText::print("battle_fighter_info", firstName_, getWinCount());
}

// --- waiting mini-game

void GameModel::setWaitCoin(int coin) {
    if (coin == waitCoin_) return;
    waitCoin_ = coin;
    save_.saveDataByPointer(&waitCoin_);
}

void GameModel::addWaitCoin(int delta) {
    if (delta == 0) return;
    waitCoin_ = saturatingAdd(waitCoin_, delta);
    save_.saveDataByPointer(&waitCoin_);
}

int GameModel::getWaitPanel(int index) const {
    return (index >= 0 && index < kWaitPanelCount) ? waitPanels_[index] : 0;
}

void GameModel::incWaitPanel(int index) {
    // A full panel returns before the write.
    if (index < 0 || index >= kWaitPanelCount || waitPanels_[index] >= kWaitPanelMax) return;
    ++waitPanels_[index];
    // Every panel was registered under its own address, so this stores the one changed key.
    save_.saveDataByPointer(&waitPanels_[index]);
}

int GameModel::calcPanelComp() {
    int sum = 0;
    for (int v : waitPanels_) sum += v;
    // Integer division rounds down: a sum of 135 gives 50 and 269 gives 99, so 100 appears only
    // when all panels are full.
    return sum * 100 / (kWaitPanelCount * kWaitPanelMax);
}

// --- button guard

void GameModel::doButtonGuard() {
    buttonGuard_ = true;
    // Monotonic time, so changing the device's date cannot stretch or cut the guard. Calling again
    // restarts the interval.
    buttonGuardTime_ = eng::Clock::shared().monotonicSeconds();
}

// Asking does not arm the guard; the caller does that with doButtonGuard after accepting a tap.
// The first query after the interval clears the flag.
bool GameModel::isEnableButton() {
    if (!buttonGuard_) return true;
    if (eng::Clock::shared().monotonicSeconds() - buttonGuardTime_ < kButtonGuardSeconds) return false;
    buttonGuard_ = false;
    return true;
}

// --- local notifications

void GameModel::setLocalPush(bool on) {
    if (on == localPush_) return;
    // Changes only the switch. Scheduling waits for the next registLocalPush, when the app goes to
    // the background or ends.
    localPush_ = on;
    save_.saveDataByPointer(&localPush_);
}

void GameModel::registLocalPush() {
    if (!localPush_) return;
    Mining2* mining = game2_ ? game2_->getMining2() : nullptr;
    if (mining) {
        // Brings the state up to date first, so a drill whose time has run out is seen as an
        // appeared treasure.
        mining->renewState();
        const int remain = mining->getRemainAppearTime();
        // The remaining time is 0 outside the drill state, and a delay below one second is not
        // scheduled.
        if (remain >= 1) AppPlatform::RegistLocalPush(LocalizedString("push_mine_finish"), remain, kPushMineFinish);
        if (mining->isDrill() || mining->isAppear())
            AppPlatform::RegistLocalPush(LocalizedString("push_mine_12hour"), 43200, kPushMine12Hour);
    }
    CoinRobot* robot = game2_ ? game2_->getCoinRobot() : nullptr;
    if (robot && robot->isInit()) {
        // Delays are seconds from now: 86400 is one day, followed by two and three days.
        AppPlatform::RegistLocalPush(LocalizedString("push_coin_day1"), 86400, kPushCoinDay1);
        AppPlatform::RegistLocalPush(LocalizedString("push_coin_day2"), 172800, kPushCoinDay2);
        AppPlatform::RegistLocalPush(LocalizedString("push_coin_day3"), 259200, kPushCoinDay3);
    }
    // These two need no game state, just the switch: 7 days and 30 days after leaving.
    AppPlatform::RegistLocalPush(LocalizedString("push_normal_week1"), 604800, kPushWeek1);
    AppPlatform::RegistLocalPush(LocalizedString("push_normal_month1"), 2592000, kPushMonth1);
}

void GameModel::cancelLocalPush() { AppPlatform::RemoveLocalPush(kLocalPushFirstId, kLocalPushLastId); }
