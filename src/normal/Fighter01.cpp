// Roster fighter 1: a quick fighter whose head-butt spins far out.
#include "normal/Fighter01.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "normal/FighterParts.h"

bool Fighter01::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 322;
    moveStep_ = 5;
    jumpPower_ = 12;
    createParts({"fighter01_arm_l", 10, 44, 14, 21});
    legParts_ = createParts({"fighter01_leg_l", 10, 63, 10, -24, 22, 20, 19, 0});
    bodyParts_ = createParts({"fighter01_body", 30, 43, 0, 0, 56, 81, 2, 3});
    headParts_ = createParts({"fighter01_head", 33, 34, 0, 67, 66, 86, 0, 0});
    createParts({"fighter01_leg_r", 38, 62, -9, -25});
    armParts_ = createParts({"fighter01_arm_r", 43, 66, -12, 22, 20, 24, 1, 0});
    return true;
}

void Fighter01::punchAction() { normalPunch(0.11f, -120, 0.16f); }
void Fighter01::kickAction() { normalKick(0.17f, -110, 0.24f); }

// The head flies out spinning and comes back without turning back. Rotating to -1800 from an
// upright head turns it -1440 (four spins: the start is taken modulo a turn and the turn is
// corrected once); it stops on a whole turn, so the next spin starts from an upright head too.
void Fighter01::headingAction() {
    if (!beginAttack(SE_HEADING, headParts_)) return;
    const eng::Vec2 p = headParts_->getPosition();
    headParts_->runAction(eng::Sequence::create(
        eng::CallFunc::create(headParts_, &FighterParts::collisionEnable),
        eng::Spawn::create(eng::MoveTo::create(0.4f, p + eng::Vec2(300, 0)), eng::RotateTo::create(0.4f, -1800)),
        eng::CallFunc::create(headParts_, &FighterParts::collisionDisable), eng::MoveTo::create(0.5f, p),
        eng::CallFunc::create(this, &FighterBase::actionFinish)));
}
