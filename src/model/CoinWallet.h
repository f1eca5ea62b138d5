// The version-2 coin purse as seen by the records that pay or earn coins (Game2 implements it).
#pragma once

class CoinWallet {
public:
    virtual ~CoinWallet() = default;
    virtual int getCoin() const = 0;
    // Adds n coins (stored).
    virtual void saveCoin(int n) = 0;
    // Takes n coins; false and nothing changes when that would go below 0.
    virtual bool useCoin(int n) = 0;
};
