// Roster fighter 6: four legs, a big body and a straight head-butt.
#include "fighter/Fighter06.h"

bool Fighter06::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 340;
    moveStep_ = 4;
    jumpPower_ = 15;
    createBody(6);
    return true;
}

void Fighter06::punchAction() { normalPunch(0.2f, -110, 0.28f); }
void Fighter06::kickAction() { normalKick(0.12f, -90, 0.2f); }
void Fighter06::headingAction() { normalHeading(0.3f, eng::Vec2(200, 0), 0.3f); }
