// Roster fighter 6: four legs, a big body and a straight head-butt.
#include "normal/Fighter06.h"

#include "normal/FighterParts.h"

// Builds a fighter from eight parts after the base init and passes its own numbers to the shared
// base moves for all three attacks. Of the four legs only the first is kept in legParts_ and
// created with eight numbers; the other three are created with four, like the left arm.
bool Fighter06::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 340;
    moveStep_ = 4;
    jumpPower_ = 15;
    createParts({"fighter06_arm_l", 10, 39, 53, 48});
    legParts_ = createParts({"fighter06_leg_l_0", 10, 72, 55, -30, 20, 36, 16, 0});
    createParts({"fighter06_leg_l_1", 10, 71, -48, -30});
    bodyParts_ = createParts({"fighter06_body", 76, 46, 0, 0, 56, 119, 89, 0});
    headParts_ = createParts({"fighter06_head", 29, 29, 40, 92, 59, 59, 0, 0});
    createParts({"fighter06_leg_r_0", 10, 75, 43, -30});
    createParts({"fighter06_leg_r_1", 34, 75, -59, -29});
    armParts_ = createParts({"fighter06_arm_r", 38, 94, 27, 49, 39, 40, 24, 0});
    return true;
}

void Fighter06::punchAction() { normalPunch(0.2f, -110, 0.28f); }
void Fighter06::kickAction() { normalKick(0.12f, -90, 0.2f); }
void Fighter06::headingAction() { normalHeading(0.3f, eng::Vec2(200, 0), 0.3f); }
