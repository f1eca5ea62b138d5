// What a fighter asks of the fight screen that owns it: gauge shakes and hit sparks.
#pragma once

#include "base/Types.h"

// The fight screen (the play layer) implements this and hands itself to FighterBase::setting.
// A fighter holds the pointer without owning it; fighters shown outside a fight (result,
// workshop, reveal, tutorial) get none, and then take hits without asking for any feedback.
//
// The fighter calls these from inside its hit handling, that is from the owner's own per-frame
// update (through FighterBase::collisionFighter), on the main thread. The owner must outlive
// the fighters it owns, which holds when the fighters are the owner's children.
class FighterOwner {
public:
    virtual ~FighterOwner() = default;

    // A normal, unguarded hit on the player's fighter (direction 1) or the rival's.
    virtual void shakeGauge1p() = 0;
    virtual void shakeGauge2p() = 0;
    // A counter hit on the player's fighter (direction 1) or the rival's.
    virtual void bigShakeGauge1p() = 0;
    virtual void bigShakeGauge2p() = 0;
    // Sparks at a point in world (screen) coordinates: the centre of the attack's hit box.
    virtual void showParticleHit(const eng::Vec2& point) = 0;
    virtual void showParticleBigHit(const eng::Vec2& point) = 0;
};
