// Counts and obtained flags of a fixed number of item kinds, with a completion flag set once all are obtained.
#pragma once

#include "save/SaveGroup.h"

#include <memory>
#include <string>

// Keys "jp.quorbelstane.app.pindol.Collection." + model + ".num." + kind (int 0),
// ".have." + kind (bool false) and ".complete" (bool false). Obtained and complete flags only
// go from false to true. Out-of-range kinds read as 0 / false / "" and change nothing.
class Collection {
public:
    // names and explains, when given, must hold kindMax constant texts that outlive the collection.
    Collection(const std::string& modelName, int kindMax, int haveMax, const char* const* names = nullptr,
               const char* const* explains = nullptr);
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;
    virtual ~Collection() = default;

    int getKindMax() const { return kindMax_; }
    int getHaveMax() const { return haveMax_; }
    const std::string& getModelName() const { return modelName_; }
    bool checkIdx(int kind) const { return kind >= 0 && kind < kindMax_; }

    virtual std::string getName(int kind) const;
    virtual std::string getExplain(int kind) const;

    int getNum(int kind) const { return checkIdx(kind) ? nums_[kind] : 0; }
    bool isNumMax(int kind) const { return getNum(kind) >= haveMax_; }
    // Stores n as given (no clamping).
    void setNum(int kind, int n);
    // count + amount clamped to 0..haveMax; a gain marks the kind obtained.
    void plus(int kind, int amount);
    void increment(int kind);
    // The obtained flag stays.
    void decrement(int kind);

    bool isObtained(int kind) const { return checkIdx(kind) && have_[kind]; }
    // Marks the kind obtained (stored) and completes the collection when every kind is.
    void obtained(int kind);

    int getAllNum() const;
    int calcObtainNum() const;
    // obtained kinds * 100 / kinds (integer); 0 with no kinds.
    int calcCompRate() const;
    bool isComplete() const { return complete_; }

    SaveGroup& getSave() { return save_; }
    SaveGroup& getSaveGroup() { return save_; }
    std::string toString() const { return save_.toString(); }

    void defaultData() { save_.defaultData(); }
    void saveData() { save_.saveData(); }
    void loadData() { save_.loadData(); }

private:
    void storeNum(int kind, long long n);

    SaveGroup save_;
    int kindMax_;
    int haveMax_;
    std::string modelName_;
    const char* const* names_;
    const char* const* explains_;
    std::unique_ptr<int[]> nums_;
    std::unique_ptr<bool[]> have_;
    bool complete_ = false;
};
