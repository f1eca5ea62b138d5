// One battle fighter's torso state as the other player's game reports it, and the bounds a report must keep.
#pragma once

#include <cstdint>

// Metres, radians and seconds, as Box2D measures them; x is taken from the stage's left wall
// so that both games agree whatever their screen width. hp is the HP of the *receiver's*
// fighter as the sender's game computed it.
struct FighterB2Data {
    float x = 0;
    float y = 0;
    float angle = 0;
    float vx = 0;
    float vy = 0;
    float angularVelocity = 0;
    int32_t hp = 0;
    // Where the latest hit on the receiver's fighter landed, in that fighter's torso frame
    // (metres from the torso's centre, turning with it), so that the receiver can show the hit
    // on its own fighter wherever that stands on its screen. hasHit is false until the first
    // hit, and from games that do not send it.
    bool hasHit = false;
    float hitX = 0, hitY = 0;
};

// What a fighter of this game can do, with room to spare: a report outside it did not come
// from a game playing fairly and is not applied (Box2D would carry a huge or non-finite value
// into every body it touches). Positions are in the stage's frame (x from the left wall,
// y from its floor line), in metres. Limits left unset (width 0) admit nothing.
struct FighterB2Limits {
    float width = 0, height = 0; // the stage, metres
    float margin = 0;            // beyond the stage on every side, metres
    float maxSpeed = 0;          // m/s, each component
    float maxTurnRate = 0;       // rad/s
    float maxAngle = 0;          // |angle|, radians (Box2D does not wrap a body's angle)
    int32_t maxHP = 0;
    // A hit lands no farther than this from the torso, metres, each component.
    float maxHitOffset = 0;

    bool admits(const FighterB2Data& d) const {
        // Written so that NaN fails every test.
        auto within = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
        return width > 0 && within(d.x, -margin, width + margin) && within(d.y, -margin, height + margin) &&
               within(d.vx, -maxSpeed, maxSpeed) && within(d.vy, -maxSpeed, maxSpeed) &&
               within(d.angularVelocity, -maxTurnRate, maxTurnRate) && within(d.angle, -maxAngle, maxAngle) &&
               d.hp >= 0 && d.hp <= maxHP &&
               (!d.hasHit ||
                (within(d.hitX, -maxHitOffset, maxHitOffset) && within(d.hitY, -maxHitOffset, maxHitOffset)));
    }
};
