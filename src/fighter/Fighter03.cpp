// Roster fighter 3: a heavy body with a small head that leaps in an arc.
#include "fighter/Fighter03.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "fighter/FighterParts.h"

bool Fighter03::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 318;
    moveStep_ = 4;
    jumpPower_ = 12;
    createBody(3);
    return true;
}

// The arm hangs from a high shoulder pivot, so its punch swings the other way round.
void Fighter03::punchAction() { normalPunch(0.22f, 110, 0.31f); }
void Fighter03::kickAction() { normalKick(0.1f, -70, 0.16f); }

void Fighter03::headingAction() {
    if (!beginAttack(SE_HEADING, headParts_)) return;
    const eng::Vec2 p = headParts_->getPosition();
    headParts_->runAction(eng::Sequence::create(eng::CallFunc::create(headParts_, &FighterParts::collisionEnable),
                                                eng::JumpTo::create(0.4f, p + eng::Vec2(180, -40), 100, 1),
                                                eng::CallFunc::create(headParts_, &FighterParts::collisionDisable),
                                                eng::JumpTo::create(0.4f, p, 100, 1),
                                                eng::CallFunc::create(this, &FighterBase::actionFinish)));
}
