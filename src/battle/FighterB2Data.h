// One battle fighter's torso state as the other player's game reports it.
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
};
