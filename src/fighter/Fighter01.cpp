// Roster fighter 1: a quick fighter whose head-butt spins far out.
#include "fighter/Fighter01.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "fighter/FighterParts.h"

bool Fighter01::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 322;
    moveStep_ = 5;
    jumpPower_ = 12;
    createBody(1);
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
