// One slot of the title world: which object stands there, on which grid cell, and from when it is visible.
#include "model/ObjectStamina.h"
#include "store/KeyValueStore.h"

#include "model/WallTime.h"

ObjectStamina::ObjectStamina(const std::string& slotName) : name_(slotName) {
    const std::string base = std::string(SaveGroup::kKeyPrefix) + "ObjectStamina." + slotName;
    save_.addInt(base + ".reviveTime", &reviveTime_, 0);
    save_.addInt(base + ".objectID", &objectID_, 0);
    save_.addInt(base + ".putX", &putX_, 0);
    save_.addInt(base + ".putY", &putY_, 0);
}

bool ObjectStamina::isRevive() const { return wallSecondsNow() >= reviveTime_; }

void ObjectStamina::setReviveTime(int t) {
    reviveTime_ = t;
    save_.saveDataByPointer(&reviveTime_);
}

void ObjectStamina::setObjectID(int id) {
    objectID_ = id;
    save_.saveDataByPointer(&objectID_);
}

void ObjectStamina::setPutPos(int x, int y) {
    eng::StoreTransaction saving; // one commit for the whole action
    putX_ = x;
    putY_ = y;
    save_.saveDataByPointer(&putX_);
    save_.saveDataByPointer(&putY_);
}
