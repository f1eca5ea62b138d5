// The version-2 fighter: body parts, the three attacks and their announcements, hits, damage,
// knock-back, knock-out and movement. The roster variants only build the body and animate.
#include "fighter/FighterBase.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "fighter/FighterGeometry.h"
#include "fighter/FighterOwner.h"
#include "fighter/FighterParts.h"
#include "model/GameBaseModel.h"

namespace {

// Carries a fighter from attack request to landed hit. A request claims attackState_, an action
// sequence on the attacking part switches its hit box on and off, and actionFinish() frees the
// fighter again. An announced attack also holds motionState_, which collisionFighter() reads on
// the target to choose between a normal hit and a counter. Both kinds drain hp through loseHP()
// and end in a hop back or in dead(). createBody() has to fill the part slots before attacks can
// swing, and setting() has to supply the walls before movement or knock-back.
const eng::Color3B kWhite(255, 255, 255);

// How far a hit pushes the fighter back, in points, and how long the hop takes.
constexpr int kKnockBack = 30;
constexpr float kKnockBackTime = 0.1f;
constexpr int kCounterKnockBack = 150;
constexpr float kCounterKnockBackTime = 0.08f;
constexpr float kKnockBackHeight = 10;
// How far a crouch lowers the fighter.
constexpr int kCrouchDepth = 100;
// The pull on a jump, points per frame per frame.
constexpr float kGravity = 0.98f;

} // namespace

// Defined here because parts_ releases its FighterParts references on destruction, which needs the
// complete type; the header only forward-declares it.
FighterBase::~FighterBase() = default;

bool FighterBase::init() {
    if (!eng::Node::init()) return false;
    model_ = GameModel::sharedInstance();
    owner_ = nullptr;
    hp_ = hpMax_ = 10.0;
    punchPower_ = kickPower_ = headingPower_ = 1.0;
    direction_ = 1;
    motionWait_ = 1.0f;
    deadSE_ = SE_KNOCKOUT;
    // The four slots are plain pointers to parts that parts_ keeps alive, so null here means "no
    // such part" and the attack and hit code tests for it.
    bodyParts_ = headParts_ = armParts_ = legParts_ = nullptr;
    attackState_ = motionState_ = FighterAttackNone;
    basePosY_ = 0;
    moveStep_ = 0;
    vy_ = 0;
    jumpPower_ = 0;
    jumping_ = crouching_ = guarding_ = false;
    return true;
}

void FighterBase::setting(FighterOwner* owner, int direction, double hp, double punch, double kick, double heading,
                          float motionWait) {
    owner_ = owner;
    direction_ = direction;
    hp_ = hpMax_ = hp;
    punchPower_ = punch;
    kickPower_ = kick;
    headingPower_ = heading;
    motionWait_ = motionWait;
    const int width = GameBaseModel::getGameWidth();
    // Each side keeps 100 points more distance from the wall it faces than from the one behind it.
    // With a game width of 480, direction 1 may stand from 50 to 330 and direction -1 from 150 to
    // 430.
    if (direction == -1) {
        rightLimit_ = width - 50;
        leftLimit_ = 150;
        setRotationY(180);
    } else if (direction == 1) {
        rightLimit_ = width - 150;
        leftLimit_ = 50;
        deadSE_ = SE_FINISH;
    }
}

void FighterBase::addParts(FighterParts* part) {
    if (!part) return;
    // The list holds a reference to the part, which keeps the slot pointers valid, and its order
    // matches the order of the children.
    parts_.emplace_back(part);
    addChild(part);
}

void FighterBase::setOpacity(uint8_t opacity) {
    // Kept on the node too, so a fade run on the fighter starts from what is shown.
    eng::Node::setOpacity(opacity);
    for (FighterParts* p : parts_) p->setOpacity(opacity);
}

void FighterBase::reset() {
    attackState_ = motionState_ = FighterAttackNone;
    // Clearing the crouch flag does not raise the fighter again, so whoever calls reset() also has
    // to place it.
    jumping_ = crouching_ = guarding_ = false;
    vy_ = 0;
    for (FighterParts* p : parts_) p->reset();
    attackNum_ = 0;
}

void FighterBase::process() {
    if (jumping_) {
        eng::Vec2 p = getPosition();
        // The step comes before gravity, so the first frame moves by the full jump power. With a
        // power of 10 the fighter rises 10, then 9.02, then 8.04 points, and falls from the
        // twelfth frame on.
        p.y += vy_;
        vy_ -= kGravity;
        // A falling step can overshoot the ground, so the landing snaps to the base height instead
        // of waiting for an exact match.
        if (p.y <= basePosY_) {
            p.y = static_cast<float>(basePosY_);
            vy_ = 0;
            jumping_ = false;
        }
        setPosition(p);
    }
    // A guard covers only the hits resolved in the frame of its moveBack().
    guarding_ = false;
}

void FighterBase::pause() {
    // Attack sequences run on the parts while hops run on the fighter itself, so both have to be
    // held.
    for (FighterParts* p : parts_) p->pause();
    pauseSchedulerAndActions();
}

void FighterBase::resume() {
    resumeSchedulerAndActions();
    for (FighterParts* p : parts_) p->resume();
}

// --- attacks

void FighterBase::punch() {
    if (attackState_ != FighterAttackNone) return;
    // Claimed before punchAction() runs, because without an arm beginAttack() calls actionFinish()
    // at once; setting the state afterwards would leave the fighter attacking for good. kick() and
    // heading() keep the same order.
    attackState_ = FighterAttackPunch;
    punchAction();
    ++attackNum_;
}

void FighterBase::kick() {
    if (attackState_ != FighterAttackNone) return;
    attackState_ = FighterAttackKick;
    kickAction();
    ++attackNum_;
}

void FighterBase::heading() {
    if (attackState_ != FighterAttackNone) return;
    attackState_ = FighterAttackHeading;
    headingAction();
    ++attackNum_;
}

void FighterBase::punchWithMotion() { motionStart(FighterAttackPunch, armParts_, 0, 0, 255, &FighterBase::punch); }
void FighterBase::kickWithMotion() { motionStart(FighterAttackKick, legParts_, 255, 0, 0, &FighterBase::kick); }
void FighterBase::headingWithMotion() {
    motionStart(FighterAttackHeading, headParts_, 0, 255, 0, &FighterBase::heading);
}

void FighterBase::motionStart(FighterAttackType type, eng::Node* node, int r, int g, int b, Callback callback) {
    if (!node || attackState_ != FighterAttackNone) return;
    // Holding attackState_ through the flashing refuses other attacks; motionState_ marks the time
    // in which the same kind of attack counters this one. The hit box stays off until the swing
    // itself.
    attackState_ = type;
    motionState_ = type;
    // The five tints take 0.5 s, so with a motion wait of 1.0 the attack starts 1.5 s after the
    // request.
    const eng::Color3B colour(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    // Three flashes, the colour held for the motion wait, then white and the attack itself.
    // actionFinish() first, so the attack the callback starts is not refused.
    node->runAction(eng::Sequence::create(
        eng::TintTo::create(0.1f, colour), eng::TintTo::create(0.1f, kWhite), eng::TintTo::create(0.1f, colour),
        eng::TintTo::create(0.1f, kWhite), eng::TintTo::create(0.1f, colour), eng::DelayTime::create(motionWait_),
        eng::TintTo::create(0, kWhite), eng::CallFunc::create(this, &FighterBase::actionFinish),
        eng::CallFunc::create(this, &FighterBase::motionFinish), eng::CallFunc::create(this, callback)));
}

// A swing ends with this call alone; an announcement needs motionFinish() as well, since it holds
// both states.
void FighterBase::actionFinish() { attackState_ = FighterAttackNone; }
void FighterBase::motionFinish() { motionState_ = FighterAttackNone; }

bool FighterBase::beginAttack(SE_ID se, FighterParts* part) {
    // Played before the part is checked, so an attack without a part is still heard.
    model_->playSE(se);
    if (part) return true;
    actionFinish(); // nothing to swing: the attack is over at once
    return false;
}

void FighterBase::normalPunch(float t1, float angle, float t2) {
    if (!beginAttack(SE_SWING, armParts_)) return;
    // The hit box goes off before actionFinish(), so the next attack cannot be accepted while this
    // one is still live.
    armParts_->runAction(eng::Sequence::create(
        eng::RotateTo::create(t1, angle), eng::CallFunc::create(armParts_, &FighterParts::collisionEnable),
        eng::RotateTo::create(t2, 0), eng::CallFunc::create(armParts_, &FighterParts::collisionDisable),
        eng::CallFunc::create(this, &FighterBase::actionFinish)));
}

void FighterBase::normalKick(float t1, float angle, float t2) {
    if (!beginAttack(SE_SWING, legParts_)) return;
    legParts_->runAction(eng::Sequence::create(
        eng::RotateTo::create(t1, angle), eng::CallFunc::create(legParts_, &FighterParts::collisionEnable),
        eng::RotateTo::create(t2, 0), eng::CallFunc::create(legParts_, &FighterParts::collisionDisable),
        eng::CallFunc::create(this, &FighterBase::actionFinish)));
}

void FighterBase::normalHeading(float t1, const eng::Vec2& offset, float t2) {
    if (!beginAttack(SE_HEADING, headParts_)) return;
    // The rest place is read as the swing starts and is where the head returns. Starting from a
    // displaced head would make that its new rest place, which is why actionFinish() waits for the
    // way back.
    const eng::Vec2 p = headParts_->getPosition();
    headParts_->runAction(eng::Sequence::create(
        eng::CallFunc::create(headParts_, &FighterParts::collisionEnable), eng::MoveTo::create(t1, p + offset),
        eng::CallFunc::create(headParts_, &FighterParts::collisionDisable), eng::MoveTo::create(t2, p),
        eng::CallFunc::create(this, &FighterBase::actionFinish)));
}

// --- hits

bool FighterBase::isCollisionPunch() const { return armParts_ && armParts_->isCollision(); }
bool FighterBase::isCollisionKick() const { return legParts_ && legParts_->isCollision(); }
bool FighterBase::isCollisionHeading() const { return headParts_ && headParts_->isCollision(); }

eng::Rect FighterBase::collisionRectOf(const FighterParts* part) const {
    if (!part) return eng::Rect();
    // For example, a mirrored box 22 wide whose converted corner lies at x 300 covers 278 to 300,
    // so its origin moves to 278.
    eng::Rect r = part->getCollisionRect();
    // Mirrored, the box's converted lower-left corner is its lower-right one.
    if (direction_ == -1) r.origin.x -= r.size.width;
    return r;
}

eng::Rect FighterBase::getCollisionBody() const { return collisionRectOf(bodyParts_); }
eng::Rect FighterBase::getCollisionHead() const { return collisionRectOf(headParts_); }
eng::Rect FighterBase::getCollisionArm() const { return collisionRectOf(armParts_); }
eng::Rect FighterBase::getCollisionLeg() const { return collisionRectOf(legParts_); }

bool FighterBase::collisionFighter(FighterBase* target) {
    if (!target) return false;
    // Only the body box can be hit; the target's head, arm and leg boxes play no part here.
    const eng::Rect body = target->getCollisionBody();

    // Only the first live part in this order is tried, even if it misses.
    FighterParts* part = nullptr;
    int kind = FighterAttackNone;
    double power = 0;
    if (isCollisionPunch()) {
        part = armParts_;
        kind = FighterAttackPunch;
        power = punchPower_;
    } else if (isCollisionKick()) {
        part = legParts_;
        kind = FighterAttackKick;
        power = kickPower_;
    } else if (isCollisionHeading()) {
        part = headParts_;
        kind = FighterAttackHeading;
        power = headingPower_;
    } else {
        return false;
    }

    const eng::Rect hit = collisionRectOf(part);
    if (!hit.intersects(body)) return false;
    // One swing hits at most once.
    part->collisionDisable();

    // Fractions are dropped: a power of 1.9 deals 1. A power of 0.9 gives 0 and returns false
    // below, with the swing already spent because the box is off by then.
    const int damage = static_cast<int>(power);
    if (damage < 1) return false;

    const eng::Vec2 centre(hit.midX(), hit.midY());
    // kind is never FighterAttackNone here, so a target that announces nothing cannot match. A
    // punch of power 3 against an announced punch costs 6 hp, against anything else 3 before any
    // guard.
    if (target->motionState_ == kind) {
        // Answering an announced attack with the same attack: the counter.
        target->damageCounter(2.0 * damage);
        if (owner_) owner_->showParticleBigHit(centre);
    } else {
        target->damage(damage);
        if (owner_) owner_->showParticleHit(centre);
    }
    return true;
}

bool FighterBase::loseHP(double x) {
    hp_ -= x;
    if (hp_ > hpMax_) hp_ = hpMax_;
    // Clamped before the test, so hp never stays negative and a knock-out leaves exactly 0.
    if (hp_ < 0) hp_ = 0;
    if (hp_ <= 0) {
        dead();
        return true;
    }
    return false;
}

void FighterBase::knockBack(int distance, float duration) {
    const eng::Vec2 p = getPosition();
    // Backwards is against the facing direction, and the landing point is clamped, so a wall
    // shortens the hop. With a left limit of 50, a direction 1 fighter at x 60 pushed by 30 aims
    // for 30 and lands at 50.
    const int x = validationX(static_cast<int>(p.x - distance * direction_));
    runAction(eng::JumpTo::create(duration, eng::Vec2(static_cast<float>(x), p.y), kKnockBackHeight, 1));
}

void FighterBase::damage(double x) {
    SE_ID se;
    if (guarding_) {
        // hp is a double, so halves survive: a guarded hit of 5 takes 2.5.
        x /= 2;
        se = SE_CHIP;
    } else {
        if (owner_) {
            if (direction_ == 1) owner_->shakeGauge1p();
            else owner_->shakeGauge2p();
        }
        se = SE_BREAK;
    }
    // On a knock-out dead() has already played its sound and started the flight, so the hit sound
    // and the hop, which would move the same node, are skipped.
    if (loseHP(x)) return;
    model_->playSE(se);
    knockBack(kKnockBack, kKnockBackTime);
}

void FighterBase::damageCounter(double x) {
    if (owner_) {
        if (direction_ == 1) owner_->bigShakeGauge1p();
        else owner_->bigShakeGauge2p();
    }
    // Stopping the flashing part's sequence cancels the attack it was announcing.
    FighterParts* flashing = nullptr;
    if (motionState_ == FighterAttackHeading) flashing = headParts_;
    else if (motionState_ == FighterAttackKick) flashing = legParts_;
    else if (motionState_ == FighterAttackPunch) flashing = armParts_;
    if (flashing) flashing->reset();
    // The stopped sequence never reaches actionFinish() and motionFinish(), so both states are
    // cleared by hand; otherwise the fighter would refuse every later attack.
    attackState_ = motionState_ = FighterAttackNone;

    // A guard does not soften a counter.
    if (loseHP(x)) return;
    model_->playSE(SE_SELECT);
    knockBack(kCounterKnockBack, kCounterKnockBackTime);
}

void FighterBase::dead() {
    model_->playSE(deadSE_);
    // Both signs follow the facing: direction 1 flies left and turns by -720 degrees, direction -1
    // flies right and turns by +720.
    runAction(eng::Spawn::create(eng::MoveBy::create(0.5f, eng::Vec2(-550.0f * direction_, 550.0f)),
                                 eng::RotateBy::create(0.5f, -720.0f * direction_)));
}

void FighterBase::addHP(double x) {
    hp_ += x;
    if (hp_ > hpMax_) hp_ = hpMax_;
    // Unlike loseHP(), reaching 0 here through a negative x does not run dead(), though
    // isKnockOut() becomes true.
    if (hp_ < 0) hp_ = 0;
}

int FighterBase::validationX(int x) const {
    if (x < leftLimit_) return leftLimit_;
    return x < rightLimit_ ? x : rightLimit_;
}

// --- movement

void FighterBase::jump() {
    // Jump and crouch exclude each other because both change y: process() lands a jump on the base
    // height, which would undo the crouch's offset.
    if (jumping_ || crouching_) return;
    jumping_ = true;
    vy_ = static_cast<float>(jumpPower_);
}

void FighterBase::crouchDown() {
    if (crouching_ || jumping_) return;
    crouching_ = true;
    // The drop is relative, so it must be undone exactly once; the crouch flag keeps the two calls
    // paired.
    setPositionY(getPositionY() - kCrouchDepth);
}

void FighterBase::crouchUp() {
    if (!crouching_) return;
    setPositionY(getPositionY() + kCrouchDepth);
    crouching_ = false;
}

// The limit is tested before the step, so a step may end up to one step past it.
void FighterBase::moveRight() {
    // With a limit of 330 and a step of 8, a fighter at 328 moves to 336 and then stays there.
    if (getPositionX() < rightLimit_) setPositionX(getPositionX() + moveStep_);
}

void FighterBase::moveLeft() {
    if (getPositionX() > leftLimit_) setPositionX(getPositionX() - moveStep_);
}

void FighterBase::moveFoward() {
    if (direction_ == 1) moveRight();
    else moveLeft();
}

void FighterBase::moveBack() {
    guarding_ = true; // even when the wall blocks the step
    if (direction_ == 1) moveLeft();
    else moveRight();
}

// --- building

void FighterBase::createBody(int index) {
    if (index < 0 || index >= fighter_geometry::kRosterSize) return;
    const fighter_geometry::Body& body = fighter_geometry::kRoster[index];
    for (int i = 0; i < body.partCount; ++i) {
        const fighter_geometry::Part& g = body.parts[i];
        FighterParts* part = FighterParts::create(g.frame);
        if (!part) continue;
        // The pivot pixel becomes the point that setPosition() places and rotations turn about.
        // For fighter00_arm_r, image pixel (46, 74) stands at (-11, 23) in the fighter, and
        // normalPunch() swings the arm around it.
        part->setAnchorPixel(float(g.ax), float(g.ay));
        part->setPosition(float(g.x), float(g.y));
        if (!g.hit.empty())
            part->setCollisionRect(eng::Size(float(g.hit.w), float(g.hit.h)),
                                   eng::Vec2(float(g.hit.x), float(g.hit.y)));
        addParts(part);
        switch (g.slot) {
        case fighter_geometry::Slot::Body: bodyParts_ = part; break;
        // Whatever fills this slot performs the heading, so for index 9 the tail flashes, swings
        // and hits.
        case fighter_geometry::Slot::Head: headParts_ = part; break;
        case fighter_geometry::Slot::Arm: armParts_ = part; break;
        case fighter_geometry::Slot::Leg: legParts_ = part; break;
        case fighter_geometry::Slot::None: break;
        }
    }
}

// Reaches parts that fill no slot, such as fighter05_arm_r_0. The first match in drawing order
// wins, and a part createBody() left out gives null, so callers have to check.
FighterParts* FighterBase::findParts(const char* frame) const {
    for (FighterParts* p : parts_)
        if (p->getFrameName() == frame) return p;
    return nullptr;
}
