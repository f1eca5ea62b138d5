// Roster fighter 5: a telescoping three-segment arm, a two-segment kick and a spinning head.
#include "fighter/Fighter05.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "fighter/FighterParts.h"

bool Fighter05::init() {
    if (!FighterBase::init()) return false;
    basePosY_ = 316;
    moveStep_ = 7;
    jumpPower_ = 13;
    createBody(5);
    thighParts_ = findParts("fighter05_leg_l_0");
    arm0Parts_ = findParts("fighter05_arm_r_0");
    arm1Parts_ = findParts("fighter05_arm_r_1");
    return true;
}

namespace {

// A harmless segment sliding out by `delta` in `t` seconds and back in `t`.
void slideOutAndBack(eng::Node* segment, const eng::Vec2& delta, float t) {
    if (!segment) return;
    const eng::Vec2 p = segment->getPosition();
    segment->runAction(eng::Sequence::create(eng::MoveTo::create(t, p + delta), eng::MoveTo::create(t, p)));
}

} // namespace

// The fist shoots out and is live on the way back; the two segments behind it stretch and
// shrink with it, so the arm telescopes.
void Fighter05::punchAction() {
    if (!beginAttack(SE_SWING, armParts_)) return;
    const eng::Vec2 p = armParts_->getPosition();
    armParts_->runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, p + eng::Vec2(129, -24)),
                                               eng::CallFunc::create(armParts_, &FighterParts::collisionEnable),
                                               eng::MoveTo::create(0.2f, p),
                                               eng::CallFunc::create(armParts_, &FighterParts::collisionDisable),
                                               eng::CallFunc::create(this, &FighterBase::actionFinish)));
    slideOutAndBack(arm1Parts_, eng::Vec2(78, -3), 0.2f);
    slideOutAndBack(arm0Parts_, eng::Vec2(22, 0), 0.2f);
}

// The foot kicks forward and up, live on the way back, with the thigh following halfway.
void Fighter05::kickAction() {
    if (!beginAttack(SE_SWING, legParts_)) return;
    const eng::Vec2 p = legParts_->getPosition();
    legParts_->runAction(eng::Sequence::create(eng::MoveTo::create(0.15f, p + eng::Vec2(65, 71)),
                                               eng::CallFunc::create(legParts_, &FighterParts::collisionEnable),
                                               eng::MoveTo::create(0.15f, p),
                                               eng::CallFunc::create(legParts_, &FighterParts::collisionDisable),
                                               eng::CallFunc::create(this, &FighterBase::actionFinish)));
    slideOutAndBack(thighParts_, eng::Vec2(26, 30), 0.15f);
}

void Fighter05::headingAction() {
    if (!beginAttack(SE_HEADING, headParts_)) return;
    const eng::Vec2 p = headParts_->getPosition();
    headParts_->runAction(eng::Sequence::create(
        eng::CallFunc::create(headParts_, &FighterParts::collisionEnable),
        eng::Spawn::create(eng::MoveTo::create(0.35f, p + eng::Vec2(250, 0)), eng::RotateTo::create(0.35f, 1080)),
        eng::CallFunc::create(headParts_, &FighterParts::collisionDisable), eng::MoveTo::create(0.4f, p),
        eng::CallFunc::create(this, &FighterBase::actionFinish)));
}
