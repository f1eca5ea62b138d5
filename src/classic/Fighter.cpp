// The first-generation fighter: a body with arm, leg and head, three attacks, steps, crouch, jump, guard, hits and the knock-out flight.
#include "classic/Fighter.h"

#include <algorithm>

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "assets/SpriteFrameCache.h"
#include "model/GameBaseModel.h"

namespace {

// Builds a fighter from a body sprite and three child parts and keeps its state in flags. Starting
// an attack sets a running flag and plays an action on the part; callbacks in that action open the
// hit window and at the end clear both flags. In each frame the hit tests must come first, then
// process(), then new moves. collisionFighter() turns open windows that overlap the other body
// into one damage() call, and damage() plays the sound and starts the knock-out flight.
const eng::Vec2 kHeadHome(23, 166);
constexpr float kHeadReachX = 200;

// Integer a * b / c truncated toward zero; a divisor of 0 gives 0.
int scaled(int a, int b, int c) { return c == 0 ? 0 : int(static_cast<long long>(a) * b / c); }

} // namespace

Fighter* Fighter::create() { return eng::createWithInit<Fighter>(); }

bool Fighter::init() {
    eng::SpriteFrame* body = eng::SpriteFrameCache::shared().getSpriteFrameByName("actor_body");
    // Without the body frame the fighter becomes a plain empty sprite instead of failing.
    if (body ? !initWithSpriteFrame(body) : !eng::Sprite::init()) return false;
    model_ = GameModel::sharedInstance();
    setAnchorPoint(eng::Vec2(0.27f, 0.69f));

    leg_ = eng::Sprite::createWithSpriteFrameName("actor_leg");
    // The anchor sits near a corner of the part, so RotateTo swings the limb about a joint there
    // and not about its middle.
    leg_->setAnchorPoint(eng::Vec2(0.82f, 0.86f));
    leg_->setPosition(13, 79);
    addChild(leg_);
    arm_ = eng::Sprite::createWithSpriteFrameName("actor_arm");
    arm_->setAnchorPoint(eng::Vec2(0.81f, 0.88f));
    arm_->setPosition(10, 128);
    addChild(arm_);
    head_ = eng::Sprite::createWithSpriteFrameName("actor_head");
    head_->setPosition(kHeadHome);
    addChild(head_);

    hp_ = kHPMax;
    // Starting values only; setting() replaces all four.
    punchPower_ = kickPower_ = headingPower_ = defence_ = 10;
    direction_ = 1;
    clearFlags();
    jumpSpeed_ = 0;
    attackNum_ = 0;
    knockOutSE_ = SE_KNOCKOUT;
    return true;
}

void Fighter::setting(int direction, int attackLevel, int defenceLevel, int levelMax) {
    direction_ = direction;
    setRotationY(direction == -1 ? 180 : 0);
    // With both levels 50 of 99, punch is 1515 + 600 = 2115, kick 1262 + 500 = 1762, heading 1010
    // + 400 = 1410 and defence 35.
    punchPower_ = scaled(attackLevel, 3000, levelMax) + 600;
    kickPower_ = scaled(attackLevel, 2500, levelMax) + 500;
    headingPower_ = scaled(attackLevel, 2000, levelMax) + 400;
    defence_ = scaled(defenceLevel, 70, levelMax);
}

void Fighter::clearFlags() {
    punching_ = kicking_ = heading_ = false;
    jumping_ = crouching_ = guarding_ = false;
    punchActive_ = kickActive_ = headingActive_ = false;
}

void Fighter::reset() {
    hp_ = kHPMax;
    resetSoft();
}

// The position is not touched, so a jump or crouch cut off here leaves the fighter at its current
// height. The caller has to place it again, as PlayLayer does with moves to a fixed height.
void Fighter::resetSoft() {
    jumpSpeed_ = 0;
    attackNum_ = 0;
    clearFlags();
}

void Fighter::process() {
    if (jumping_) {
        // 30, 28, ... -30: 31 frames whose steps add up to nothing, so the jump lands where it began.
        if (jumpSpeed_ >= -kJumpSpeed) {
            setPositionY(getPositionY() + jumpSpeed_);
            jumpSpeed_ -= kJumpPull;
        }
        // The step of -30 leaves the speed at -32, so the jump ends in the same frame as its last
        // step.
        if (jumpSpeed_ < -kJumpSpeed) {
            jumpSpeed_ = 0;
            jumping_ = false;
        }
    }
    // A guard lasts until the next call, so walking back has to be repeated each frame to keep it
    // up.
    guarding_ = false;
}

// --- attacks

void Fighter::punch() {
    if (punching_) return;
    punching_ = true;
    punchActive_ = false;
    // Counts swings started, whether they hit or not; PlayLayer::next() reads it before
    // resetSoft() clears it.
    ++attackNum_;
    model_->playSE(SE_SWING);
    // The arm hits only on its way back.
    arm_->runAction(
        eng::Sequence::create(eng::RotateTo::create(0.1f, -120), eng::CallFunc::create(this, &Fighter::punchEnable),
                              eng::RotateTo::create(0.1f, 0), eng::CallFunc::create(this, &Fighter::punchFinish)));
}

void Fighter::kick() {
    // Each attack checks its own flag only, so a kick can start while a punch or heading is still
    // running.
    if (kicking_) return;
    kicking_ = true;
    kickActive_ = false;
    ++attackNum_;
    model_->playSE(SE_SWING);
    leg_->runAction(
        eng::Sequence::create(eng::RotateTo::create(0.1f, -150), eng::CallFunc::create(this, &Fighter::kickEnable),
                              eng::RotateTo::create(0.1f, 0), eng::CallFunc::create(this, &Fighter::kickFinish)));
}

void Fighter::heading() {
    if (heading_) return;
    heading_ = true;
    // Unlike the limbs, the head can hit from the first moment, on the way out as well as back.
    headingActive_ = true;
    ++attackNum_;
    model_->playSE(SE_HEADING);
    head_->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, eng::Vec2(kHeadReachX, head_->getPositionY())),
                                           eng::MoveTo::create(0.3f, kHeadHome),
                                           eng::CallFunc::create(this, &Fighter::headingFinish)));
}

// --- movement

void Fighter::jump() {
    // Jump and crouch both shift y by relative amounts and take them back later, so neither may
    // start during the other.
    if (jumping_ || crouching_) return;
    jumping_ = true;
    jumpSpeed_ = kJumpSpeed;
}

void Fighter::crouchDown() {
    if (crouching_ || jumping_) return;
    crouching_ = true;
    setPositionY(getPositionY() - kCrouchDepth);
}

void Fighter::crouchUp() {
    // Without this check, a call on a standing fighter would lift it by kCrouchDepth.
    if (!crouching_) return;
    setPositionY(getPositionY() + kCrouchDepth);
    crouching_ = false;
}

// Each step checks the edge it walks towards, so a fighter facing left cannot leave the screen
// either (the left-facing rival walks forward to the left and backs away to the right).
void Fighter::moveFoward() {
    const float x = getPositionX();
    if (direction_ >= 0 ? x >= GameBaseModel::getGameWidth() - kEdge : x <= kEdge) return;
    float step = float(kStep);
    if (opponent_) {
        // The room left before the two stand at contact distance.
        const float room = float(direction_) * (opponent_->getPositionX() - x) - float(kContactDistance);
        // At 94 points apart the room is 4, so the step is 4 instead of 6; at 85 the room is -5
        // and the clamp gives 0, so nobody is pushed back.
        step = std::clamp(room, 0.0f, step);
    }
    setPositionX(x + float(direction_) * step);
}

void Fighter::moveBack() {
    guarding_ = true; // even when the edge blocks the step
    const float x = getPositionX();
    if (direction_ >= 0 ? x > kEdge : x < GameBaseModel::getGameWidth() - kEdge)
        setPositionX(x - float(direction_ * kStep));
}

// --- hits

eng::Rect Fighter::partRect(eng::Sprite* part) const {
    if (!part) return eng::Rect();
    eng::Rect r = part->boundingBox();
    r.origin = convertToWorldSpace(r.origin);
    // In a mirrored body the converted origin is the part's right edge, so the rectangle is moved
    // left by its width.
    if (direction_ == -1) r.origin.x -= r.size.width;
    return r;
}

bool Fighter::collisionFighter(Fighter* other) {
    if (!other) return false;
    const eng::Rect target = other->boundingBox();
    // Parts that land in the same frame are added up and dealt as one blow.
    int total = 0;
    struct {
        bool* active;
        eng::Sprite* part;
        int power;
    } parts[] = {
        {&punchActive_, arm_, punchPower_}, {&kickActive_, leg_, kickPower_}, {&headingActive_, head_, headingPower_}};
    for (auto& p : parts) {
        // A part that misses keeps its flag and may still hit in a later frame of the same swing.
        if (!*p.active || !partRect(p.part).intersects(target)) continue;
        total += p.power;
        *p.active = false; // one hit per swing
    }
    if (total <= 0) return false;
    other->damage(total);
    return true;
}

void Fighter::damage(int amount) {
    // An amount of 2115 against defence 35 costs 2115 * 65 / 100 = 1374, or 687 when guarding.
    const int loss = int(static_cast<long long>(amount) * (100 - defence_) / (guarding_ ? 200 : 100));
    SE_ID se = guarding_ ? SE_CHIP : SE_BREAK;
    const long long hp = static_cast<long long>(hp_) - loss;
    // The upper limit matters for a negative amount, which would raise the HP.
    hp_ = hp > kHPMax ? kHPMax : int(hp);
    if (hp_ <= 0) {
        hp_ = 0;
        se = knockOutSE_;
        // The flight goes away from the side the fighter faces: direction -1 gives +500 in x.
        runAction(eng::Spawn::create(eng::MoveBy::create(0.5f, eng::Vec2(float(direction_ * -500), 500)),
                                     eng::RotateBy::create(0.5f, float(direction_ * -720))));
    }
    model_->playSE(se);
}
