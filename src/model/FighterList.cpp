// The roster of ten version-2 fighters and the selected one ("FighterList.fighterID").
#include "model/FighterList.h"

#include <algorithm>

// Builds the ten fighters and keeps the selected index within their range. The index and the
// fighters share one record list, so default, save and load cover them together, index first.
FighterList::FighterList(CoinWallet& wallet, Item2& items) {
    save_.addInt(std::string(SaveGroup::kKeyPrefix) + "FighterList.fighterID", &fighterID_, 0);
    records_.add(&save_);
    for (int i = 0; i < kFighterMax; ++i)
        records_.add((fighters_[i] = std::make_unique<FighterModel>(i, wallet, items)).get());
}

int FighterList::validationFighterID(int id) const { return std::clamp(id, 0, kFighterMax - 1); }

void FighterList::setFighterID(int id) {
    id = validationFighterID(id);
    // Selecting the current fighter again costs no store write.
    if (id == fighterID_) return;
    fighterID_ = id;
    save_.saveDataByPointer(&fighterID_);
}

void FighterList::renewUnlocks() {
    // Stops one short because the last fighter has no successor.
    for (int n = 0; n + 1 < kFighterMax; ++n) {
        if (fighters_[n]->isBuild() && !fighters_[n + 1]->isUnlock()) fighters_[n + 1]->unlock();
    }
}
