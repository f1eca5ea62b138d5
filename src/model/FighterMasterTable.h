// The constant build prices, stat bases and level curves of the ten version-2 fighters.
#pragma once

// The price of building a fighter: coins and up to four materials (kind -1 marks an empty slot).
struct FighterMaterialInfo {
    int coin;
    int itemKind[4];
    int itemCount[4];
};

// One fighter's row. levelCap, costBase and costFactor are the Level parameters of both of its
// stats: the coin cost of the step from level L is the truncated float costFactor*L*L + costBase.
struct FighterMasterRow {
    int levelCap;
    int costBase;
    float costFactor;
    double hpBase;
    double atkBase;
    FighterMaterialInfo material;
};

class FighterMasterTable {
public:
    static constexpr int kFighterMax = 10;
    // Row of fighter n, clamped to 0..9.
    static const FighterMasterRow& row(int n);
};
