// The coin robot: a coin pool filling with elapsed wall time at a rate set by its cart level.
#include "model/CoinRobot.h"

#include "model/CoinWallet.h"
#include "model/WallTime.h"
#include "store/KeyValueStore.h"

CoinRobot::CoinRobot(CoinWallet& wallet)
    : wallet_(wallet), cart_(std::make_unique<Level>("CoinRobot.cart", 1, 100, 3000, 10.0f)) {
    save_.addInt(std::string(SaveGroup::kKeyPrefix) + "CoinRobot.timeStamp", &timeStamp_, 0);
    records_.add(&save_);
    records_.add(cart_.get());
}

float CoinRobot::getLevelScale() const {
    return static_cast<float>(cart_->getLevel()) / static_cast<float>(cart_->getLevelMax());
}

void CoinRobot::recompute() {
    const float s = getLevelScale();
    rate_ = static_cast<double>(s * 0.648f + 0.277f);
    poolMax_ = static_cast<int>(s * 100000.0f);
    if (timeStamp_ == 0) {
        // Not started: nothing has been collecting yet.
        pool_ = 0;
        return;
    }
    const double elapsed = static_cast<double>(static_cast<long long>(wallSecondsNow()) - timeStamp_);
    pool_ = rate_ * elapsed * 60.0;
    if (pool_ > poolMax_) pool_ = poolMax_;
    // A clock set back must not make the pool (and so the payout) negative.
    if (pool_ < 0) pool_ = 0;
}

void CoinRobot::refreshAndInit() {
    if (timeStamp_ == 0) {
        timeStamp_ = wallSecondsNow();
        save_.saveDataByPointer(&timeStamp_);
    }
    recompute();
}

void CoinRobot::refresh() { recompute(); }

void CoinRobot::updatePool(float frames) {
    if (pool_ >= poolMax_) return;
    pool_ += rate_ * frames;
    if (pool_ > poolMax_) pool_ = poolMax_;
}

int CoinRobot::savePoolCoin() {
    const int amount = static_cast<int>(pool_);
    // Coins and the restart of the pool are one commit: a kill between them would pay the
    // same pool again after a restart.
    eng::StoreTransaction saving;
    wallet_.saveCoin(amount);
    timeStamp_ = wallSecondsNow();
    save_.saveDataByPointer(&timeStamp_);
    pool_ = 0;
    return amount;
}

bool CoinRobot::buyLevelUp() {
    eng::StoreTransaction saving;
    if (!wallet_.useCoin(getExpRemain())) return false;
    levelUp();
    return true;
}

void CoinRobot::levelUp() {
    cart_->incLevel();
    recompute();
}
