// Roster fighter 0: the all-rounder, with a straight head-butt.
#include "normal/Fighter00.h"

#include "normal/FighterParts.h"

// Builds a fighter from six parts once the base init has succeeded, and gives each attack as a
// shared base move with this fighter's own numbers. The four parts kept in members are created
// with eight numbers, the other two with four.
bool Fighter00::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 340;
    moveStep_ = 6;
    jumpPower_ = 15;
    createParts({"fighter00_arm_l", 11, 52, 13, 22});
    legParts_ = createParts({"fighter00_leg_l", 10, 80, 10, -25, 22, 37, 22, 0});
    bodyParts_ = createParts({"fighter00_body", 22, 36, 0, 0, 44, 75, 0, 0});
    headParts_ = createParts({"fighter00_head", 37, 37, 0, 62, 72, 72, 1, 1});
    createParts({"fighter00_leg_r", 51, 75, -8, -26});
    armParts_ = createParts({"fighter00_arm_r", 46, 74, -11, 23, 22, 27, 13, 0});
    return true;
}

void Fighter00::punchAction() { normalPunch(0.12f, -120, 0.18f); }
void Fighter00::kickAction() { normalKick(0.18f, -100, 0.27f); }
void Fighter00::headingAction() { normalHeading(0.3f, eng::Vec2(200, 0), 0.3f); }
