// The eleven object slots of the title world, the catalogue of breakable objects, and refilling a slot.
#pragma once

#include "model/ObjectStamina.h"

#include <memory>
#include <vector>

enum ObjectType {
    ObjectTypeFighter = 0,
    ObjectTypeRock = 1,
    ObjectTypeTree = 2,
};

// One drop of a broken object: base + a random 0..extra-1 of item kind (an extra of 0 adds nothing).
struct ObjectDrop {
    int kind;
    int base;
    int extra;
};

// One catalogue entry. breakTime is the seconds a finger must rest on the object (0: not broken by holding).
struct ObjectInfo {
    ObjectType type;
    const char* frameName;
    float breakTime;
    ObjectDrop drops[3];
};

class ObjectList {
public:
    static constexpr int kStaminaMax = 11;
    static constexpr int kObjectMax = 14;
    static constexpr int kGridWidth = 6;
    static constexpr int kGridHeight = 4;
    static constexpr int kTypeCount = 3;

    ObjectList();
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    int getStaminaMax() const { return kStaminaMax; }
    // The slot, clamped to 0..10.
    ObjectStamina* getStaminaModel(int slot) { return slots_[validationStaminaID(slot)].get(); }
    int validationStaminaID(int slot) const;

    // The catalogue entry, clamped to 0..13.
    static const ObjectInfo& getObjectInfo(int id);
    static int validationObjectID(int id);
    int getObjectMax() const { return kObjectMax; }
    // Most slots a type may hold at once: fighter 3, rock 4, tree 4.
    static int getTypeMax(ObjectType type);
    // Catalogue ids of a type (fighter: 0; rock: 1..7; tree: 8..13).
    const std::vector<int>& getObjectIDs(ObjectType type) const { return idsByType_[type]; }

    // Gives the slot a new object, a free grid cell and a revive time one second after the
    // latest of its class (or after now).
    void recycleStamina(int slot);
    // recycleStamina for every slot in order.
    void resetAllStamina();
    // Makes every object visible at once (revive time 100, long past).
    void recoveryAllStamina();

    void defaultData();
    void saveData();
    void loadData();

private:
    std::unique_ptr<ObjectStamina> slots_[kStaminaMax];
    std::vector<int> idsByType_[kTypeCount];
};
