// One buildable version-2 fighter: unlocked and built flags, build price, and its two levelled stats.
#include "model/FighterModel.h"
#include "store/KeyValueStore.h"

#include "model/CoinWallet.h"
#include "model/Item2.h"

#include <cstdio>

std::string FighterModel::nameFor(int index) {
    char buf[24];
    // Index 3 gives "fighter03". The name is part of the save keys of the flags and both stats, so
    // changing the format would lose touch with stored progress.
    std::snprintf(buf, sizeof buf, "fighter%02d", index);
    return buf;
}

FighterModel::FighterModel(int index, CoinWallet& wallet, Item2& items)
    : index_(index), name_(nameFor(index)), wallet_(wallet), items_(items) {
    const FighterMasterRow& row = FighterMasterTable::row(index);
    material_ = row.material;
    const std::string base = std::string(SaveGroup::kKeyPrefix) + "FighterModel." + name_;
    save_.addBoolean(base + ".flagUnlock", &unlock_, false);
    save_.addBoolean(base + ".flagBuild", &build_, false);
    // Both stats share the level cap and cost curve of the row; they differ only in their base
    // value and key.
    hp_ = std::make_unique<FighterStatus>(name_ + ".hp", row.levelCap, row.costBase, row.costFactor, row.hpBase);
    atk_ = std::make_unique<FighterStatus>(name_ + ".atk", row.levelCap, row.costBase, row.costFactor, row.atkBase);
    records_.add(&save_);
    records_.add(hp_.get());
    records_.add(atk_.get());
}

void FighterModel::unlock() {
    if (unlock_) return;
    unlock_ = true;
    save_.saveDataByPointer(&unlock_);
}

bool FighterModel::isEnableBuild() const {
    if (wallet_.getCoin() < material_.coin) return false;
    for (int i = 0; i < 4; ++i) {
        const int kind = material_.itemKind[i];
        const int count = material_.itemCount[i];
        // A slot with a negative kind or no count asks for nothing and is skipped.
        if (kind >= 0 && count > 0 && items_.getNum(kind) < count) return false;
    }
    return true;
}

void FighterModel::markBuilt() {
    build_ = true;
    save_.saveDataByPointer(&build_);
}

void FighterModel::build() {
    // A fighter already built returns here, so it is never charged twice.
    if (build_) return;
    eng::StoreTransaction saving; // one commit for the whole action
    markBuilt();
    // The result of useCoin() is not looked at: the fighter is already marked built, which is why
    // the price has to be checked beforehand.
    wallet_.useCoin(material_.coin);
    for (int i = 0; i < 4; ++i) {
        const int kind = material_.itemKind[i];
        const int count = material_.itemCount[i];
        // Uses the same slot test as isEnableBuild(), so the materials charged are those that were
        // checked; the negative amount takes them away.
        if (kind >= 0 && count > 0) items_.plus(kind, -count);
    }
}

void FighterModel::buildForce() {
    // Does not require the fighter to be unlocked, and writes nothing if it is already built.
    if (!build_) markBuilt();
}
