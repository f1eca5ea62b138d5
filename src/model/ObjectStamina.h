// One slot of the title world: which object stands there, on which grid cell, and from when it is visible.
#pragma once

#include "save/SaveGroup.h"

#include <string>

// Keys "jp.quorbelstane.app.pindol.ObjectStamina." + slot name + ".reviveTime" / ".objectID" /
// ".putX" / ".putY", all int 0. A revive time of 0 with object id 0 marks a slot never used.
// Times are wall-clock epoch seconds.
class ObjectStamina {
public:
    explicit ObjectStamina(const std::string& slotName);
    ObjectStamina(const ObjectStamina&) = delete;
    ObjectStamina& operator=(const ObjectStamina&) = delete;

    // Now is at or past the revive time.
    bool isRevive() const;
    bool isUsed() const { return objectID_ != 0 || reviveTime_ != 0; }

    int getReviveTime() const { return reviveTime_; }
    void setReviveTime(int t);
    int getObjectID() const { return objectID_; }
    void setObjectID(int id);
    int getPutX() const { return putX_; }
    int getPutY() const { return putY_; }
    void setPutPos(int x, int y);

    const std::string& getName() const { return name_; }

    void defaultData() { save_.defaultData(); }
    void saveData() { save_.saveData(); }
    void loadData() { save_.loadData(); }
    SaveGroup& getSave() { return save_; }

private:
    std::string name_;
    SaveGroup save_;
    int reviveTime_ = 0;
    int objectID_ = 0;
    int putX_ = 0;
    int putY_ = 0;
};
