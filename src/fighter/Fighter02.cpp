// Roster fighter 2: a long-armed fighter whose head swells as it flies.
#include "fighter/Fighter02.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "fighter/FighterParts.h"

// Punch and kick use the base's shared moves with this fighter's numbers, while the heading runs
// its own sequence on the head part, gated by beginAttack() and closed by actionFinish().
bool Fighter02::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 332;
    moveStep_ = 7;
    jumpPower_ = 14;
    createBody(2);
    return true;
}

void Fighter02::punchAction() { normalPunch(0.2f, -150, 0.3f); }
void Fighter02::kickAction() { normalKick(0.12f, -90, 0.2f); }

void Fighter02::headingAction() {
    if (!beginAttack(SE_HEADING, headParts_)) return;
    // The resting place is read before the head moves, because both moves take absolute targets:
    // out to p + (240, 0), then back to exactly p.
    const eng::Vec2 p = headParts_->getPosition();
    headParts_->runAction(eng::Sequence::create(
        eng::CallFunc::create(headParts_, &FighterParts::collisionEnable),
        eng::Spawn::create(eng::MoveTo::create(0.34f, p + eng::Vec2(240, 0)), eng::ScaleTo::create(0.34f, 1.5f)),
        eng::CallFunc::create(headParts_, &FighterParts::collisionDisable),
        eng::Spawn::create(eng::MoveTo::create(0.5f, p), eng::ScaleTo::create(0.5f, 1)),
        eng::CallFunc::create(this, &FighterBase::actionFinish)));
}
