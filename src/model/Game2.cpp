// The version-2 game state: guarded coins and high score, tutorial step, roster, materials and the hub records.
#include "model/Game2.h"

#include "store/KeyValueStore.h"

#include <climits>

// Holds the version-2 state as a set of records and passes whole-set operations to them through
// records_, so a record missing from that list would not be loaded or saved with the rest. Plain
// flags and counters are members that save_ knows by address, and single changes to them are
// written with saveDataByPointer. Purchases check their conditions first, then change coins,
// levels and tutorial step inside one StoreTransaction. loadData fills the members and does the
// first-start set-up, so it comes before play.
Game2::Game2() {
    const std::string base = std::string(SaveGroup::kKeyPrefix) + "Game2";
    save_.addBoolean(base + ".flagInitVersion2", &initVersion2_, false);
    save_.addInt(base + ".tutorialMode", &tutorialMode_, Game2TutorialModeBreak);
    save_.addInt(base + ".playCount", &playCount_, 0);
    save_.addBoolean(base + ".flagReview", &review_, false);
    save_.addBoolean(base + ".flagReviewTresure", &reviewTresure_, false);
    coin_ = std::make_unique<Variable>(base, "coin", 0);
    highScore_ = std::make_unique<Variable>(base, "highscore", 0);
    items_ = std::make_unique<Item2>();
    // FighterList is handed *items_, so items_ has to be created first.
    fighterList_ = std::make_unique<FighterList>(*this, *items_);
    objectList_ = std::make_unique<ObjectList>();
    mining_ = std::make_unique<Mining2>();
    coinRobot_ = std::make_unique<CoinRobot>(*this);
    records_.add(&save_);
    records_.add(coin_.get());
    records_.add(highScore_.get());
    records_.add(fighterList_.get());
    records_.add(items_.get());
    records_.add(objectList_.get());
    records_.add(mining_.get());
    records_.add(coinRobot_.get());
}

void Game2::loadData() {
    eng::StoreTransaction saving; // the first start's set-up below lands with one commit
    records_.loadData();
    if (!initVersion2_) {
        // First version-2 start of this installation: the first fighter is available and the
        // world starts full.
        fighterList_->getFighterModel(0)->unlock();
        objectList_->resetAllStamina();
        objectList_->recoveryAllStamina();
        // Set once the set-up is done, so the next loadData reads true and leaves the player's
        // progress alone.
        initVersion2_ = true;
        save_.saveDataByPointer(&initVersion2_);
    }
    fighterList_->renewUnlocks();
}

// The sum is built in long long so the addition cannot overflow: 2147483647 + 1 stays at INT_MAX.
void Game2::saveCoin(int n) {
    long long sum = static_cast<long long>(coin_->getValue()) + n;
    if (sum > INT_MAX) sum = INT_MAX;
    if (sum < INT_MIN) sum = INT_MIN;
    coin_->setValue(static_cast<int>(sum));
}

// All or nothing: with 30 coins, useCoin(50) gives a rest of -20 and returns false with the
// balance untouched, while useCoin(30) leaves 0. A negative n raises the balance, hence the upper
// cap.
bool Game2::useCoin(int n) {
    const long long rest = static_cast<long long>(coin_->getValue()) - n;
    if (rest < 0) return false;
    coin_->setValue(rest > INT_MAX ? INT_MAX : static_cast<int>(rest));
    return true;
}

bool Game2::registHighScore(int score) {
    if (score <= highScore_->getValue()) return false;
    highScore_->setValue(score);
    return true;
}

bool Game2::buildFighter(int id) {
    FighterModel* fighter = fighterList_->getFighterModel(id);
    if (fighter->isBuild() || !fighter->isEnableBuild()) return false;
    eng::StoreTransaction saving;
    fighter->build();
    fighterList_->setFighterID(fighter->getIndex());
    fighterList_->renewUnlocks();
    // Other steps are left alone, so a later build does not move the tutorial back.
    if (isTutorialMode(Game2TutorialModeBuild)) setTutorialMode(Game2TutorialModeFight);
    return true;
}

bool Game2::buyStatusLevel(FighterStatus* status) {
    if (!status || status->isMaxLevel()) return false;
    // Taken before incLevel, so the price belongs to the level being bought.
    const int price = status->getNextExp();
    if (getCoin() < price) return false;
    eng::StoreTransaction saving;
    if (!status->incLevel()) return false;
    useCoin(price);
    return true;
}

void Game2::setTutorialMode(Game2TutorialMode mode) {
    tutorialMode_ = mode;
    save_.saveDataByPointer(&tutorialMode_);
}

void Game2::setPlayCount(int n) {
    playCount_ = n;
    save_.saveDataByPointer(&playCount_);
}

void Game2::doReview() {
    if (review_) return;
    review_ = true;
    save_.saveDataByPointer(&review_);
}

void Game2::doReviewTresure() {
    if (reviewTresure_) return;
    reviewTresure_ = true;
    save_.saveDataByPointer(&reviewTresure_);
}

void Game2::pauseBackground() {
    if (!items_->getSaveGroup().isAutosave()) items_->saveData();
}

void Game2::resumeForeground() { coinRobot_->refresh(); }
