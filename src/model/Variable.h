// A persisted int guarded by a stored CRC-32 of its bytes, so that editing the stored value is detected.
#pragma once

#include "save/SaveGroup.h"

#include <string>

// Keys: prefix + ".Variable." + name + ".value" and ... + ".tmp" (the check). Once the check
// fails the value stays marked incorrect for ever: setValue() no longer renews the check.
class Variable {
public:
    // prefix such as "jp.quorbelstane.app.pindol.Game2"; the check defaults to the CRC of the default.
    Variable(const std::string& prefix, const std::string& name, int defaultValue);
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    // The stored value, correct or not.
    int getValue() const { return value_; }
    void setValue(int value);
    bool isCorrect() const;
    // The CRC-32 of the current value's four little-endian bytes, as the int it is stored as.
    int calcCrc() const;

    void defaultData() { save_.defaultData(); }
    void saveData() { save_.saveData(); }
    void loadData() { save_.loadData(); }
    SaveGroup& getSave() { return save_; }
    std::string toString() const { return save_.toString(); }

private:
    SaveGroup save_;
    int value_ = 0;
    int check_ = 0;
};
