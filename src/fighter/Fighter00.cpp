// Roster fighter 0: the all-rounder, with a straight head-butt.
#include "fighter/Fighter00.h"

// Once the base init succeeds, sets this fighter's own numbers and builds body 0; its three
// attacks just pass parameters to shared base moves.
bool Fighter00::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 340;
    moveStep_ = 6;
    jumpPower_ = 15;
    createBody(0);
    return true;
}

void Fighter00::punchAction() { normalPunch(0.12f, -120, 0.18f); }
void Fighter00::kickAction() { normalKick(0.18f, -100, 0.27f); }
void Fighter00::headingAction() { normalHeading(0.3f, eng::Vec2(200, 0), 0.3f); }
