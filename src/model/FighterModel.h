// One buildable version-2 fighter: unlocked and built flags, build price, and its two levelled stats.
#pragma once

#include "model/FighterMasterTable.h"
#include "model/FighterStatus.h"
#include "model/SavedRecords.h"
#include "save/SaveGroup.h"

#include <memory>
#include <string>

class CoinWallet;
class Item2;

// Keys "jp.quorbelstane.app.pindol.FighterModel." + name + ".flagUnlock" / ".flagBuild" (bool
// false), name "fighter00".."fighter09". Locked -> unlocked -> built, never back. wallet and
// items pay for the build and must outlive the model.
class FighterModel {
public:
    FighterModel(int index, CoinWallet& wallet, Item2& items);
    FighterModel(const FighterModel&) = delete;
    FighterModel& operator=(const FighterModel&) = delete;

    static std::string nameFor(int index);
    const std::string& getName() const { return name_; }
    int getIndex() const { return index_; }

    bool isUnlock() const { return unlock_; }
    void unlock();
    bool isBuild() const { return build_; }
    // The coins and every used material slot are on hand.
    bool isEnableBuild() const;
    // Marks built and pays the price; does not check it (callers ask isEnableBuild() first).
    void build();
    // Marks built without any cost.
    void buildForce();

    const FighterMaterialInfo& getMaterialInfo() const { return material_; }
    FighterStatus* getStatus(FighterStatusType type) { return type == FighterStatusAtk ? atk_.get() : hp_.get(); }

    void defaultData() { records_.defaultData(); }
    void saveData() { records_.saveData(); }
    void loadData() { records_.loadData(); }

private:
    void markBuilt();

    int index_;
    std::string name_;
    CoinWallet& wallet_;
    Item2& items_;
    SaveGroup save_;
    bool unlock_ = false;
    bool build_ = false;
    FighterMaterialInfo material_;
    std::unique_ptr<FighterStatus> hp_;
    std::unique_ptr<FighterStatus> atk_;
    SavedRecords records_;
};
