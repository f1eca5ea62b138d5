// Roster fighter 8: a huge, slow fighter whose head spins in a long dive.
#include "fighter/Fighter08.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "fighter/FighterParts.h"

bool Fighter08::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 365;
    moveStep_ = 3;
    jumpPower_ = 11;
    createBody(8); // its right leg goes behind the body
    return true;
}

// The arm hangs from a high shoulder pivot, so its punch swings the other way round.
void Fighter08::punchAction() { normalPunch(0.18f, 120, 0.24f); }
void Fighter08::kickAction() { normalKick(0.16f, -130, 0.22f); }

void Fighter08::headingAction() {
    if (!beginAttack(SE_HEADING, headParts_)) return;
    const eng::Vec2 p = headParts_->getPosition();
    headParts_->runAction(eng::Sequence::create(
        eng::CallFunc::create(headParts_, &FighterParts::collisionEnable),
        eng::Spawn::create(eng::MoveTo::create(0.3f, p + eng::Vec2(350, -150)), eng::RotateTo::create(0.3f, -1800)),
        eng::CallFunc::create(headParts_, &FighterParts::collisionDisable), eng::MoveTo::create(0.5f, p),
        eng::CallFunc::create(this, &FighterBase::actionFinish)));
}
