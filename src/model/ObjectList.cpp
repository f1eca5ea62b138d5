// The eleven object slots of the title world, the catalogue of breakable objects, and refilling a slot.
#include "model/ObjectList.h"

#include "common/GameUtility.h"
#include "model/WallTime.h"

#include <algorithm>

namespace {
// The breakable objects of the title world, indexed by object id.
const ObjectInfo kObjectCatalog[ObjectList::kObjectMax] = {
    {ObjectTypeFighter, "object_fighter0", 0.0f, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {ObjectTypeRock, "object_rock0", 1.6f, {{6, 3, 3}, {7, 2, 1}, {12, 1, 0}}},
    {ObjectTypeRock, "object_rock1", 1.2f, {{8, 3, 3}, {10, 1, 0}, {14, 1, 0}}},
    {ObjectTypeRock, "object_rock2", 2.0f, {{6, 3, 3}, {8, 2, 1}, {15, 1, 0}}},
    {ObjectTypeRock, "object_rock3", 1.4f, {{13, 3, 3}, {15, 1, 1}, {21, 1, 0}}},
    {ObjectTypeRock, "object_rock4", 2.4f, {{10, 3, 3}, {14, 1, 1}, {22, 1, 0}}},
    {ObjectTypeRock, "object_rock5", 1.8f, {{7, 3, 3}, {12, 2, 2}, {16, 1, 0}}},
    {ObjectTypeRock, "object_rock6", 2.8f, {{9, 3, 3}, {11, 1, 1}, {17, 1, 0}}},
    {ObjectTypeTree, "object_tree0", 1.8f, {{1, 3, 3}, {0, 2, 1}, {4, 1, 0}}},
    {ObjectTypeTree, "object_tree1", 1.2f, {{2, 3, 3}, {1, 2, 1}, {18, 1, 0}}},
    {ObjectTypeTree, "object_tree2", 1.6f, {{0, 3, 3}, {3, 2, 1}, {21, 1, 0}}},
    {ObjectTypeTree, "object_tree3", 2.4f, {{1, 3, 3}, {2, 2, 1}, {19, 1, 0}}},
    {ObjectTypeTree, "object_tree4", 2.2f, {{0, 3, 3}, {5, 1, 1}, {23, 1, 0}}},
    {ObjectTypeTree, "object_tree5", 2.0f, {{4, 3, 3}, {3, 1, 1}, {20, 1, 0}}},
};
} // namespace

// The slot names "stamina0" to "stamina10" become part of each slot's store keys, so renaming them
// would orphan saved slots. The catalogue is walked in id order, which leaves each list in
// idsByType_ ascending.
ObjectList::ObjectList() {
    for (int i = 0; i < kStaminaMax; ++i) slots_[i] = std::make_unique<ObjectStamina>("stamina" + std::to_string(i));
    for (int id = 0; id < kObjectMax; ++id) idsByType_[kObjectCatalog[id].type].push_back(id);
}

int ObjectList::validationStaminaID(int slot) const { return std::clamp(slot, 0, kStaminaMax - 1); }

const ObjectInfo& ObjectList::getObjectInfo(int id) { return kObjectCatalog[validationObjectID(id)]; }

int ObjectList::validationObjectID(int id) { return std::clamp(id, 0, kObjectMax - 1); }

// The caps add up to 3 + 4 + 4 = 11, the number of slots. A slot being refilled competes with at
// most ten others, so some type has room; lowering a cap without lowering kStaminaMax breaks that.
int ObjectList::getTypeMax(ObjectType type) {
    switch (type) {
    case ObjectTypeFighter: return 3;
    case ObjectTypeRock: return 4;
    case ObjectTypeTree: return 4;
    }
    return 0;
}

void ObjectList::recycleStamina(int slot) {
    const int target = validationStaminaID(slot);

    // The target slot is left out of both tallies, so its old object does not use up a place of
    // its type and its old cell may be drawn again.
    int countByType[kTypeCount] = {0, 0, 0};
    bool taken[kGridWidth][kGridHeight] = {};
    for (int i = 0; i < kStaminaMax; ++i) {
        if (i == target || !slots_[i]->isUsed()) continue;
        ++countByType[getObjectInfo(slots_[i]->getObjectID()).type];
        const int x = slots_[i]->getPutX();
        const int y = slots_[i]->getPutY();
        if (x >= 0 && x < kGridWidth && y >= 0 && y < kGridHeight) taken[x][y] = true;
    }

    std::vector<ObjectType> candidates;
    for (ObjectType t : {ObjectTypeFighter, ObjectTypeRock, ObjectTypeTree}) {
        if (countByType[t] < getTypeMax(t)) candidates.push_back(t);
    }
    int objectID = 0;
    if (!candidates.empty()) {
        // The type is drawn before the id, so with all three types open the single fighter entry
        // competes as one of three, not one of fourteen.
        const ObjectType type = candidates[GameUtility::nextInt(static_cast<int>(candidates.size()))];
        const std::vector<int>& ids = idsByType_[type];
        objectID = ids[GameUtility::nextInt(static_cast<int>(ids.size()))];
    }

    // Objects of a class come back one second apart, in the order they were broken.
    const bool isFighter = objectID == 0;
    // Fighters have one queue; rocks and trees share the other. With now at 1000 and the latest
    // tree due at 1004, a new rock gets 1005; if the latest fighter was due at 990, a new fighter
    // gets 1001.
    int latest = 0;
    for (int i = 0; i < kStaminaMax; ++i) {
        const bool slotFighter = slots_[i]->getObjectID() == 0;
        if (slotFighter == isFighter) latest = std::max(latest, slots_[i]->getReviveTime());
    }

    int x = 0, y = 0;
    // At most ten of the 24 cells are taken, so a few draws normally suffice. The count bounds the
    // loop, and the last cell drawn stands.
    for (int draw = 0; draw < kGridWidth * kGridHeight; ++draw) {
        x = GameUtility::nextInt(kGridWidth);
        y = GameUtility::nextInt(kGridHeight);
        if (!taken[x][y]) break;
    }

    ObjectStamina& s = *slots_[target];
    s.setObjectID(objectID);
    s.setPutPos(x, y);
    s.setReviveTime(std::max(wallSecondsNow(), latest) + 1);
}

void ObjectList::resetAllStamina() {
    for (int i = 0; i < kStaminaMax; ++i) recycleStamina(i);
}

void ObjectList::recoveryAllStamina() {
    // The value must not be 0: a fighter has object id 0, so isUsed() would then take its slot for
    // an unused one and recycleStamina() would leave it out of the counts.
    for (auto& s : slots_) s->setReviveTime(100);
}

void ObjectList::defaultData() {
    for (auto& s : slots_) s->defaultData();
}

void ObjectList::saveData() {
    for (auto& s : slots_) s->saveData();
}

void ObjectList::loadData() {
    for (auto& s : slots_) s->loadData();
}
