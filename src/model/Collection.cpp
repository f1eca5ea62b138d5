// Counts and obtained flags of a fixed number of item kinds, with a completion flag set once all are obtained.
#include "model/Collection.h"
#include "store/KeyValueStore.h"

// Keeps a count and an obtained flag for each item kind, plus one completion flag, and writes each
// change to the store as it happens. The members are registered with save_ by address, and that
// same address later picks the entry to write, so the two arrays are allocated once at their final
// size. Gains pass through storeNum() for clamping and then obtained(), which sets the flag and
// checks whether the whole collection is now complete.
Collection::Collection(const std::string& modelName, int kindMax, int haveMax, const char* const* names,
                       const char* const* explains)
    : kindMax_(kindMax < 0 ? 0 : kindMax), haveMax_(haveMax), modelName_(modelName), names_(names), explains_(explains),
      nums_(new int[kindMax_ > 0 ? kindMax_ : 1]()), have_(new bool[kindMax_ > 0 ? kindMax_ : 1]()) {
    const std::string base = std::string(SaveGroup::kKeyPrefix) + "Collection." + modelName;
    for (int k = 0; k < kindMax_; ++k) save_.addInt(base + ".num." + std::to_string(k), &nums_[k], 0);
    for (int k = 0; k < kindMax_; ++k) save_.addBoolean(base + ".have." + std::to_string(k), &have_[k], false);
    save_.addBoolean(base + ".complete", &complete_, false);
}

std::string Collection::getName(int kind) const {
    return (checkIdx(kind) && names_ != nullptr && names_[kind] != nullptr) ? names_[kind] : "";
}

std::string Collection::getExplain(int kind) const {
    return (checkIdx(kind) && explains_ != nullptr && explains_[kind] != nullptr) ? explains_[kind] : "";
}

void Collection::setNum(int kind, int n) {
    if (!checkIdx(kind)) return;
    nums_[kind] = n;
    save_.saveDataByPointer(&nums_[kind]);
}

// Does not check kind itself; callers do that first. The long long parameter lets a sum pass the
// int range before clamping: with haveMax_ 99, 95 + 10 arrives as 105 and is stored as 99.
void Collection::storeNum(int kind, long long n) {
    if (n > haveMax_) n = haveMax_;
    if (n < 0) n = 0;
    nums_[kind] = static_cast<int>(n);
    save_.saveDataByPointer(&nums_[kind]);
}

void Collection::plus(int kind, int amount) {
    if (!checkIdx(kind) || amount == 0) return;
    eng::StoreTransaction saving; // one commit for the whole action
    storeNum(kind, static_cast<long long>(nums_[kind]) + amount);
    // A negative amount lowers the count without marking the kind obtained.
    if (amount > 0 && !have_[kind]) obtained(kind);
}

void Collection::increment(int kind) {
    if (!checkIdx(kind)) return;
    eng::StoreTransaction saving; // one commit for the whole action
    storeNum(kind, static_cast<long long>(nums_[kind]) + 1);
    if (!have_[kind]) obtained(kind);
}

void Collection::decrement(int kind) {
    if (!checkIdx(kind)) return;
    storeNum(kind, static_cast<long long>(nums_[kind]) - 1);
}

void Collection::obtained(int kind) {
    if (!checkIdx(kind) || have_[kind]) return;
    eng::StoreTransaction saving; // one commit for the whole action
    have_[kind] = true;
    save_.saveDataByPointer(&have_[kind]);
    // Integer division rounds down, so 100 is reached only when no kind is left: 199 of 200 gives
    // 99.
    if (!complete_ && calcCompRate() >= 100) {
        complete_ = true;
        save_.saveDataByPointer(&complete_);
    }
}

int Collection::getAllNum() const {
    long long sum = 0;
    for (int k = 0; k < kindMax_; ++k) sum += nums_[k];
    return static_cast<int>(sum);
}

int Collection::calcObtainNum() const {
    int n = 0;
    for (int k = 0; k < kindMax_; ++k) n += have_[k] ? 1 : 0;
    return n;
}

int Collection::calcCompRate() const {
    // Also guards the division below against zero kinds.
    if (kindMax_ < 1) return 0;
    return calcObtainNum() * 100 / kindMax_;
}
