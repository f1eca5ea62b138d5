// One breakable object of the title world (a rock, a tree or the idle fighter) and its stamina.
#pragma once

#include "scene/Sprite.h"

// Stands on its position (anchor (0.5, 0)) and grows in with a bounce when created. Stamina is
// counted in frames of holding: each touch() takes 1, or 4 once the object is quick. The ids
// name the object-list slot and the catalogue row it was made from. Owned by the sprite sheet
// it is added to.
class ObjectSprite : public eng::Sprite {
public:
    // `frame` is a sprite-frame name (a missing one gives an empty sprite); `seconds` the
    // catalogue's break time.
    static ObjectSprite* create(const char* frame, float seconds, int staminaId, int objectId, bool fighter);
    bool init(const char* frame, float seconds, int staminaId, int objectId, bool fighter);

    // One frame of holding; true once the stamina has run out (it stays at 0).
    bool touch();
    // Stamina left as a fraction of the full stamina (0 for an object without stamina).
    float getScaleRemain() const;
    int getStaminaID() const { return staminaId_; }
    int getObjectID() const { return objectId_; }
    bool isFighter() const { return fighter_; }
    bool isQuick() const { return quick_; }
    int getStamina() const { return stamina_; }
    int getStaminaMax() const { return staminaMax_; }
    // From now on each touch() takes 4 frames of stamina.
    void doSpeedup() { quick_ = true; }

private:
    int staminaId_ = 0;
    int objectId_ = 0;
    bool fighter_ = false;
    bool quick_ = false;
    int staminaMax_ = 0;
    int stamina_ = 0;
};
