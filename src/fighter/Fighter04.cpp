// Roster fighter 4: a tall fighter whose head dives low and swells.
#include "fighter/Fighter04.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "fighter/FighterParts.h"

// Stops at a failed base init; otherwise sets the fighter's numbers and builds body 4. The heading
// animates the head itself instead of using a shared base move.
bool Fighter04::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 360;
    moveStep_ = 5;
    jumpPower_ = 16;
    createBody(4);
    return true;
}

void Fighter04::punchAction() { normalPunch(0.15f, -110, 0.22f); }
void Fighter04::kickAction() { normalKick(0.24f, -160, 0.36f); }

void Fighter04::headingAction() {
    if (!beginAttack(SE_HEADING, headParts_)) return;
    const eng::Vec2 p = headParts_->getPosition();
    // The head can hit only during the 0.3 s dive; the 0.7 s return is harmless and restores scale
    // 1. actionFinish comes last, so the attack lasts about 1 s in all.
    headParts_->runAction(eng::Sequence::create(
        eng::CallFunc::create(headParts_, &FighterParts::collisionEnable),
        eng::Spawn::create(eng::MoveTo::create(0.3f, p + eng::Vec2(200, -60)), eng::ScaleTo::create(0.3f, 2.5f)),
        eng::CallFunc::create(headParts_, &FighterParts::collisionDisable),
        eng::Spawn::create(eng::MoveTo::create(0.7f, p), eng::ScaleTo::create(0.7f, 1)),
        eng::CallFunc::create(this, &FighterBase::actionFinish)));
}
