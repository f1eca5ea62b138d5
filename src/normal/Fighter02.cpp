// Roster fighter 2: a long-armed fighter whose head swells as it flies.
#include "normal/Fighter02.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "normal/FighterParts.h"

// Builds a fighter from six parts after the base init, then supplies its attacks. Punch and kick
// are shared base moves with their own numbers, while the head-butt is an action sequence of its
// own.
bool Fighter02::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 332;
    moveStep_ = 7;
    jumpPower_ = 14;
    createParts({"fighter02_arm_l", 10, 10, 19, 4});
    legParts_ = createParts({"fighter02_leg_l", 14, 62, 10, -37, 23, 22, 28, 0});
    bodyParts_ = createParts({"fighter02_body", 25, 42, 0, 0, 51, 87, 0, 0});
    headParts_ = createParts({"fighter02_head", 35, 36, -1, 65, 70, 72, 0, 0});
    createParts({"fighter02_leg_r", 35, 63, -9, -36});
    armParts_ = createParts({"fighter02_arm_r", 58, 59, -19, 14, 38, 39, 0, 0});
    return true;
}

void Fighter02::punchAction() { normalPunch(0.2f, -150, 0.3f); }
void Fighter02::kickAction() { normalKick(0.12f, -90, 0.2f); }

void Fighter02::headingAction() {
    if (!beginAttack(SE_HEADING, headParts_)) return;
    // Read before the head moves, so that the return ends exactly where it began. The head can hit
    // only on the 0.34 s flight out; it shrinks back to scale 1 on the 0.5 s return, and
    // actionFinish comes last, after 0.84 s.
    const eng::Vec2 p = headParts_->getPosition();
    headParts_->runAction(eng::Sequence::create(
        eng::CallFunc::create(headParts_, &FighterParts::collisionEnable),
        eng::Spawn::create(eng::MoveTo::create(0.34f, p + eng::Vec2(240, 0)), eng::ScaleTo::create(0.34f, 1.5f)),
        eng::CallFunc::create(headParts_, &FighterParts::collisionDisable),
        eng::Spawn::create(eng::MoveTo::create(0.5f, p), eng::ScaleTo::create(0.5f, 1)),
        eng::CallFunc::create(this, &FighterBase::actionFinish)));
}
