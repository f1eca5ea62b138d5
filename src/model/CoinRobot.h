// The coin robot: a coin pool filling with elapsed wall time at a rate set by its cart level.
#pragma once

#include "model/Level.h"
#include "model/SavedRecords.h"
#include "save/SaveGroup.h"

#include <memory>

class CoinWallet;

// Key "jp.quorbelstane.app.pindol.CoinRobot.timeStamp" (int 0: not started) and the cart level
// "CoinRobot.cart" (max 100, t(L) = 10*L*L + 3000). The pool, its maximum and the rate live
// in memory only. Pool units are coins; the rate is coins per 1/60 s.
class CoinRobot {
public:
    // wallet receives collected coins; it must outlive the robot.
    explicit CoinRobot(CoinWallet& wallet);
    CoinRobot(const CoinRobot&) = delete;
    CoinRobot& operator=(const CoinRobot&) = delete;

    bool isInit() const { return timeStamp_ != 0; }
    // Starts the robot if it has not started, then recomputes the pool.
    void refreshAndInit();
    // Recomputes the pool from the elapsed time without starting the robot.
    void refresh();

    float getLevelScale() const;
    int getPool() const { return static_cast<int>(pool_); }
    int getPoolMax() const { return poolMax_; }
    bool isPoolMax() const { return pool_ >= poolMax_; }
    double getRate() const { return rate_; }
    int getTimeStamp() const { return timeStamp_; }

    // Adds rate * frames while below the maximum, capped at it (the robot screen's ticking).
    void updatePool(float frames);
    // Pays the whole pool into the wallet and restarts filling from now, in one commit;
    // returns the amount paid.
    int savePoolCoin();

    Level* getLevel() { return cart_.get(); }
    // The coin price of the next cart level (0 at the maximum).
    int getExpRemain() const { return cart_->getNextExp(); }
    // Raises the cart one level and recomputes.
    void levelUp();

    // Pays the next cart level from the wallet and raises it, in one commit; false (nothing
    // changes) when the coins are short.
    bool buyLevelUp();

    void defaultData() { records_.defaultData(); }
    void saveData() { records_.saveData(); }
    void loadData() { records_.loadData(); }

private:
    void recompute();

    CoinWallet& wallet_;
    SaveGroup save_;
    std::unique_ptr<Level> cart_;
    SavedRecords records_;
    int timeStamp_ = 0;
    double pool_ = 0;
    int poolMax_ = 1000;
    double rate_ = 0;
};
