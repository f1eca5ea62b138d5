// Roster fighter 4: a tall fighter whose head dives low and swells.
#include "normal/Fighter04.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "normal/FighterParts.h"

// Builds a fighter from six parts after the base init, then supplies its attacks. Punch and kick
// pass their own numbers to shared base moves, while the head-butt runs a sequence on the head
// part.
bool Fighter04::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 360;
    moveStep_ = 5;
    jumpPower_ = 16;
    createParts({"fighter04_arm_l", 17, 57, 22, 25});
    legParts_ = createParts({"fighter04_leg_l", 17, 85, 12, -37, 20, 22, 20, 0});
    bodyParts_ = createParts({"fighter04_body", 40, 47, 0, 0, 65, 93, 7, 0});
    headParts_ = createParts({"fighter04_head", 27, 26, 1, 67, 43, 49, 6, 0});
    createParts({"fighter04_leg_r", 43, 80, -10, -40});
    armParts_ = createParts({"fighter04_arm_r", 41, 88, -27, 23, 19, 21, 10, 2});
    return true;
}

void Fighter04::punchAction() { normalPunch(0.15f, -110, 0.22f); }
void Fighter04::kickAction() { normalKick(0.24f, -160, 0.36f); }

void Fighter04::headingAction() {
    if (!beginAttack(SE_HEADING, headParts_)) return;
    // The return target, taken before the head leaves it. The head goes 200 across and 60 down in
    // 0.3 s with collision on, then takes 0.7 s to come back to this point and to scale 1 before
    // actionFinish ends the attack.
    const eng::Vec2 p = headParts_->getPosition();
    headParts_->runAction(eng::Sequence::create(
        eng::CallFunc::create(headParts_, &FighterParts::collisionEnable),
        eng::Spawn::create(eng::MoveTo::create(0.3f, p + eng::Vec2(200, -60)), eng::ScaleTo::create(0.3f, 2.5f)),
        eng::CallFunc::create(headParts_, &FighterParts::collisionDisable),
        eng::Spawn::create(eng::MoveTo::create(0.7f, p), eng::ScaleTo::create(0.7f, 1)),
        eng::CallFunc::create(this, &FighterBase::actionFinish)));
}
