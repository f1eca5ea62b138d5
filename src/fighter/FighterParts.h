// A body-part sprite of a version-2 fighter, with its hidden hit box and its live flag.
#pragma once

#include "scene/Sprite.h"

// The part is a sprite from a sprite frame. Its hit box is an invisible child node whose
// content size and position (in the part's own, unflipped and unscaled image pixels, from the
// lower-left corner) describe the area that hits or is hit. The collision flag says whether the
// part's attack is live: it is only ever on during an attack swing.
class FighterParts : public eng::Sprite {
public:
    // Null when the frame is not in the sprite-frame cache.
    static FighterParts* create(const char* frameName);
    using eng::Sprite::init;
    bool init(const char* frameName);

    bool isCollision() const { return collision_; }
    void collisionEnable() { collision_ = true; }
    void collisionDisable() { collision_ = false; }

    // Pins the part at pixel (ax, ay) of its image: rotations and scales turn about it and the
    // position places it.
    void setAnchorPixel(float ax, float ay);

    // Adds the hit box: `size` points at `origin` in the part's image coordinates. Meant to be
    // called once; a second call adds a second box and only the newest one counts.
    void setCollisionRect(const eng::Size& size, const eng::Vec2& origin);
    // The box node (owned by the part as its child), or null.
    eng::Sprite* getCollisionSprite() const { return collisionSprite_; }
    // The box in world coordinates: its lower-left corner converted through the part (so the
    // part's turn and position count), its size as the box's own bounds in the part (so the
    // box node's scale counts but the part's does not). The zero rectangle without a box.
    // For a mirrored fighter the converted corner is the box's right edge; FighterBase
    // corrects for that.
    eng::Rect getCollisionRect() const;

    // Collision off, the part's actions stopped, colour back to white.
    void reset();
    // Holds or releases the part's own actions and timers, and its hit box's with them, so a
    // box that grows with its part stays in step.
    void pause();
    void resume();

private:
    bool collision_ = false;
    eng::Sprite* collisionSprite_ = nullptr; // child of this part
};
