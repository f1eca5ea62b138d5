// Roster fighter 7: a spinning stretched punch and a head that grows five times over.
#include "fighter/Fighter07.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "fighter/FighterParts.h"

bool Fighter07::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 315;
    moveStep_ = 7;
    jumpPower_ = 17;
    createBody(7);
    return true;
}

// The arm turns over while stretching to twice its length, then completes the turn shrinking
// back (live). It stays at 360, which the next punch's turn starts from as if it were 0.
void Fighter07::punchAction() {
    if (!beginAttack(SE_SWING, armParts_)) return;
    armParts_->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::RotateTo::create(0.2f, 180), eng::ScaleTo::create(0.2f, 2, 1)),
                              eng::CallFunc::create(armParts_, &FighterParts::collisionEnable),
                              eng::Spawn::create(eng::RotateTo::create(0.2f, 360), eng::ScaleTo::create(0.2f, 1, 1)),
                              eng::CallFunc::create(armParts_, &FighterParts::collisionDisable),
                              eng::CallFunc::create(this, &FighterBase::actionFinish)));
}

void Fighter07::kickAction() { normalKick(0.14f, -90, 0.18f); }

// The head swells to five times its size where it stands. A part's hit rectangle ignores the
// part's own scale, so the hit box node is scaled alongside to make the hit area grow too.
void Fighter07::headingAction() {
    if (!beginAttack(SE_HEADING, headParts_)) return;
    headParts_->runAction(eng::Sequence::create(
        eng::CallFunc::create(headParts_, &FighterParts::collisionEnable), eng::ScaleTo::create(0.3f, 5),
        eng::CallFunc::create(headParts_, &FighterParts::collisionDisable), eng::ScaleTo::create(0.3f, 1),
        eng::CallFunc::create(this, &FighterBase::actionFinish)));
    if (eng::Node* box = headParts_->getCollisionSprite())
        box->runAction(eng::Sequence::create(eng::ScaleTo::create(0.3f, 5), eng::ScaleTo::create(0.3f, 1)));
}
