// A persisted int guarded by a stored CRC-32 of its bytes, so that editing the stored value is detected.
#include "model/Variable.h"
#include "store/KeyValueStore.h"

#include "common/GameUtility.h"

Variable::Variable(const std::string& prefix, const std::string& name, int defaultValue) {
    const std::string base = prefix + ".Variable." + name;
    save_.addInt(base + ".value", &value_, defaultValue);
    save_.addInt(base + ".tmp", &check_, static_cast<int>(GameUtility::crc32OfInt(defaultValue)));
}

int Variable::calcCrc() const { return static_cast<int>(GameUtility::crc32OfInt(value_)); }

bool Variable::isCorrect() const { return check_ == calcCrc(); }

void Variable::setValue(int value) {
    // The value and its check are one commit: a kill between them would mark the value as
    // tampered with for ever.
    eng::StoreTransaction saving;
    const bool wasCorrect = isCorrect();
    value_ = value;
    save_.saveDataByPointer(&value_);
    if (wasCorrect) {
        check_ = calcCrc();
        save_.saveDataByPointer(&check_);
    }
}
