// Roster fighter 9: a fast fighter with a tail swing in place of a head-butt.
#include "fighter/Fighter09.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "fighter/FighterParts.h"

bool Fighter09::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 335;
    moveStep_ = 8;
    jumpPower_ = 17;
    // The tail takes the head's slot: its swing is this fighter's heading, and its flash the
    // heading's announcement. It is drawn first, behind everything.
    createBody(9);
    return true;
}

void Fighter09::punchAction() { normalPunch(0.12f, -100, 0.14f); }
void Fighter09::kickAction() { normalKick(0.1f, -90, 0.12f); }

// The tail sweeps a full turn over the head, live all the way round, with the swing sound.
// It is left at 360, which the next swing starts from as if it were 0.
void Fighter09::headingAction() {
    if (!beginAttack(SE_SWING, headParts_)) return;
    headParts_->runAction(eng::Sequence::create(eng::CallFunc::create(headParts_, &FighterParts::collisionEnable),
                                                eng::RotateTo::create(0.2f, 180), eng::RotateTo::create(0.2f, 360),
                                                eng::CallFunc::create(headParts_, &FighterParts::collisionDisable),
                                                eng::CallFunc::create(this, &FighterBase::actionFinish)));
}
