// The roster of ten version-2 fighters and the selected one ("FighterList.fighterID").
#pragma once

#include "model/FighterModel.h"
#include "model/SavedRecords.h"
#include "save/SaveGroup.h"

#include <memory>

class CoinWallet;
class Item2;

class FighterList {
public:
    static constexpr int kFighterMax = FighterMasterTable::kFighterMax;

    // wallet and items pay for builds and must outlive the list.
    FighterList(CoinWallet& wallet, Item2& items);
    FighterList(const FighterList&) = delete;
    FighterList& operator=(const FighterList&) = delete;

    int getFighterMax() const { return kFighterMax; }
    // Clamped to 0..9.
    FighterModel* getFighterModel(int id) { return fighters_[validationFighterID(id)].get(); }
    int getFighterID() const { return fighterID_; }
    // Clamped; stored when it changes.
    void setFighterID(int id);
    int validationFighterID(int id) const;
    // Every built fighter's successor is unlocked.
    void renewUnlocks();

    void defaultData() { records_.defaultData(); }
    void saveData() { records_.saveData(); }
    void loadData() { records_.loadData(); }
    SaveGroup& getSave() { return save_; }

private:
    SaveGroup save_;
    int fighterID_ = 0;
    std::unique_ptr<FighterModel> fighters_[kFighterMax];
    SavedRecords records_;
};
