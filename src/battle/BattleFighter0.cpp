// One jointed physics fighter of the battle: hit points, punch and kick bursts, damage from tagged contacts.
#include "battle/BattleFighter0.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <box2d/box2d.h>

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "level/LevelContactInfo.h"
#include "level/LevelLoader.h"
#include "level/LevelSprite.h"
#include "model/GameModel.h"

namespace {
// Drives a fighter whose body, weight and joints belong to a loaded level; this node only borrows
// them. Attacks switch on a joint motor, and a delayed action on the body's sprite switches it off
// again. Contacts reported by the loader become damage according to impact speed, and each loss is
// queued until takeHits collects it. Attacks, damage and the get-up torque all require active_,
// which reset and detach clear. detach must run before the level goes away, because it ends the
// callbacks and actions that point back here.
constexpr float kPi = 3.14159265f;
constexpr float kPunchImpulse = 60;
constexpr float kKickImpulseX = -10, kKickImpulseY = 20, kKickSpin = 280;
constexpr float kKnockOutImpulseY = 50, kKnockOutSpin = 1000;
// The get-up torque reaches its full strength this far (radians) beyond the upright zone, and
// is damped by this much per rad/s of turning, so the fighter swings up without overshooting.
constexpr float kGetUpRamp = 0.25f, kGetUpDamping = 500;
// Tags of the actions that end an attack, so a fighter going away can stop them.
constexpr int kPunchActionTag = 7301, kKickActionTag = 7302;
} // namespace

BattleFighter0* BattleFighter0::create(GameModel* model, LevelLoader* loader, int hp, BattleFighterDirection direction,
                                       const std::string& bodySprite, const std::string& armJoint,
                                       const std::string& legJoint, float landingHeight,
                                       const std::string& weightSprite) {
    auto* f =
        new BattleFighter0(model, loader, hp, direction, bodySprite, armJoint, legJoint, landingHeight, weightSprite);
    // The caller receives an autoreleased object and must retain it or add it to a parent to keep
    // it.
    f->autorelease();
    return f;
}

BattleFighter0::BattleFighter0(GameModel* model, LevelLoader* loader, int hp, BattleFighterDirection direction,
                               const std::string& bodySprite, const std::string& armJoint, const std::string& legJoint,
                               float landingHeight, const std::string& weightSprite)
    : model_(model), loader_(loader), hp_(hp), hpMax_(hp), direction_(int(direction)), landingHeight_(landingHeight) {
    Node::init();
    if (!loader_) return;
    bodySprite_ = loader_->spriteWithUniqueName(bodySprite);
    body_ = bodySprite_ ? bodySprite_->getBody() : nullptr;
    // The cast is unchecked, so the joint's type is tested first; a missing joint or one of
    // another kind becomes null.
    auto revolute = [](b2Joint* j) {
        return j && j->GetType() == e_revoluteJoint ? static_cast<b2RevoluteJoint*>(j) : nullptr;
    };
    armJoint_ = revolute(loader_->jointWithUniqueName(armJoint));
    legJoint_ = revolute(loader_->jointWithUniqueName(legJoint));
    LevelSprite* weight = loader_->spriteWithUniqueName(weightSprite);
    weightBody_ = weight ? weight->getBody() : nullptr;
}

BattleFighter0::~BattleFighter0() = default;

void BattleFighter0::detach() {
    // The registered callbacks hold a bare pointer to this fighter, so they must be cancelled
    // before it goes away.
    if (loader_) loader_->cancelCollisionCallbacks(this);
    // Stopping the pending attack ends may drop their hold on this fighter: keep it alive meanwhile.
    retain();
    // The attack ends run on the level's sprite, not on this node, so they have to be stopped
    // while bodySprite_ is still known.
    if (bodySprite_) {
        bodySprite_->stopActionByTag(kPunchActionTag);
        bodySprite_->stopActionByTag(kKickActionTag);
    }
    loader_ = nullptr;
    model_ = nullptr;
    bodySprite_ = nullptr;
    body_ = weightBody_ = nullptr;
    armJoint_ = legJoint_ = nullptr;
    active_ = punching_ = kicking_ = false;
    hits_.clear();
    release();
}

void BattleFighter0::setupCollision(int a, int b, int c, int d) {
    if (!loader_) return;
    // One handler serves all four pairs: each of the tags a and b against each of c and d.
    auto hit = [this](LevelContactInfo* info) { collision_enemy(info); };
    loader_->registerBeginOrEndCollisionCallbackBetweenTagA(a, c, this, hit);
    loader_->registerBeginOrEndCollisionCallbackBetweenTagA(b, c, this, hit);
    loader_->registerBeginOrEndCollisionCallbackBetweenTagA(a, d, this, hit);
    loader_->registerBeginOrEndCollisionCallbackBetweenTagA(b, d, this, hit);
}

void BattleFighter0::collision_enemy(LevelContactInfo* info) {
    // The registration reports both begin and end of a contact; only the begin counts, so one
    // touch hurts once.
    if (!info || info->contactType != LevelContactInfo::Begin || !active_ || !hurtByContacts_ || !info->contact) return;
    b2Contact* contact = info->contact;
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    b2WorldManifold wm;
    wm.Initialize(contact->GetManifold(), fa->GetBody()->GetTransform(), fa->GetShape()->m_radius,
                  fb->GetBody()->GetTransform(), fb->GetShape()->m_radius);
    if (contact->GetManifold()->pointCount < 1) return;
    const b2Vec2 n = wm.normal;
    const b2Vec2 p = wm.points[0];
    b2Body* a = info->bodyA ? info->bodyA : fa->GetBody();
    b2Body* b = info->bodyB ? info->bodyB : fb->GetBody();
    // Velocity of the body at the contact point: its linear velocity plus the share from turning,
    // so a fast spinning limb hits harder than its centre's speed suggests.
    auto velocityAt = [&p](const b2Body* body) {
        const b2Vec2 r = p - body->GetWorldCenter();
        const float w = body->GetAngularVelocity();
        return body->GetLinearVelocity() + b2Vec2(-w * r.y, w * r.x);
    };
    // Damage is twice the relative speed along the contact normal, rounded down. A speed of 3.7
    // gives 7.4 and so 7 points; at 0.5 or less nothing happens. Sliding along the surface adds
    // nothing.
    const float s = 2 * std::fabs(b2Dot(n, velocityAt(b) - velocityAt(a)));
    if (!std::isfinite(s) || s <= 1.0f) return;
    const int before = hp_;
    // Capped before the conversion, because turning a float beyond int's range into an int is
    // undefined.
    damage(s >= 2e9f ? 2000000000 : int(s));
    // Records the points actually lost: a blow of 7 against 5 remaining is stored as 5. Once the
    // list holds kMaxHits, further blows still hurt but are not recorded.
    if (hp_ < before && hits_.size() < kMaxHits) hits_.push_back(Hit{p.x, p.y, before - hp_});
}

std::vector<BattleFighter0::Hit> BattleFighter0::takeHits() {
    std::vector<Hit> out;
    // Swapping empties the list in the same step, so each hit is handed out once.
    out.swap(hits_);
    return out;
}

// Removes whole turns, leaving an angle between -pi and pi: a body angle of 6.5 rad becomes about
// 0.22.
float BattleFighter0::lean() const { return body_ ? std::remainder(body_->GetAngle(), 2 * kPi) : 0.0f; }

void BattleFighter0::steady() {
    if (!active_ || !body_ || body_->GetType() != b2_dynamicBody) return;
    const float a = lean();
    const float beyond = std::fabs(a) - kUprightAngle;
    if (beyond <= 0) return;
    // The push opposes the lean and grows over the ramp: 0.1 rad beyond the upright zone gives 0.1
    // / 0.25, or 40 % of kGetUpTorque. The damping term below can reduce or reverse it, and the
    // clamp keeps the sum within the same limit.
    const float push = -std::copysign(kGetUpTorque * std::min(1.0f, beyond / kGetUpRamp), a);
    const float torque = std::clamp(push - kGetUpDamping * body_->GetAngularVelocity(), -kGetUpTorque, kGetUpTorque);
    // Box2D normally clears applied torques after a step, so the effect lasts only while this is
    // called for each step.
    body_->ApplyTorque(torque, true);
}

// Judged by the height of the weight body alone, not by contacts; without that body the fighter
// never counts as landed.
bool BattleFighter0::isLanding() const { return weightBody_ && weightBody_->GetPosition().y <= landingHeight_; }

void BattleFighter0::punch() {
    if (!active_ || punching_ || !isUsable()) return;
    punching_ = true;
    eventCode_ = kEventPunch;
    if (model_) model_->playSE(SE_SWING);
    armJoint_->EnableMotor(true);
    eng::Action* finish = eng::Sequence::create(eng::DelayTime::create(kAttackSeconds),
                                                eng::CallFunc::create(this, &BattleFighter0::punch_finish));
    finish->setTag(kPunchActionTag);
    bodySprite_->runAction(finish);
    // In the air only the arm swings; the body gets its lunge just when landed, so repeated
    // punches cannot keep a fighter flying.
    if (isLanding() && body_->GetType() == b2_dynamicBody) {
        // The lunge points along the body's up direction, tilted 30 degrees by direction_. Upright
        // with direction_ 1 that is 60 degrees, an impulse of about (30, 52); with -1 it is (-30,
        // 52).
        const float theta = body_->GetAngle() + kPi / 2 - direction_ * kPi / 6;
        body_->ApplyLinearImpulse(kPunchImpulse * b2Vec2(std::cos(theta), std::sin(theta)), body_->GetWorldCenter(),
                                  true);
    }
}

void BattleFighter0::kick() {
    if (!active_ || kicking_ || !isUsable()) return;
    kicking_ = true;
    eventCode_ = kEventKick;
    if (model_) model_->playSE(SE_SWING);
    legJoint_->EnableMotor(true);
    eng::Action* finish = eng::Sequence::create(eng::DelayTime::create(kAttackSeconds),
                                                eng::CallFunc::create(this, &BattleFighter0::kick_finish));
    finish->setTag(kKickActionTag);
    bodySprite_->runAction(finish);
    if (isLanding() && body_->GetType() == b2_dynamicBody) {
        // direction_ mirrors the sideways push and the spin but not the lift: 1 gives (-10, 20)
        // with spin 280, -1 gives (10, 20) with spin -280.
        body_->ApplyLinearImpulse(b2Vec2(kKickImpulseX * direction_, kKickImpulseY), body_->GetWorldCenter(), true);
        body_->ApplyAngularImpulse(kKickSpin * direction_, true);
    }
}

void BattleFighter0::punch_finish() {
    if (armJoint_) armJoint_->EnableMotor(false);
    punching_ = false;
}

void BattleFighter0::kick_finish() {
    if (legJoint_) legJoint_->EnableMotor(false);
    kicking_ = false;
}

void BattleFighter0::damage(int amount) {
    if (!active_ || hp_ <= 0) return;
    // Computed in 64 bits, so a large negative amount, which adds hit points, cannot overflow; the
    // result is capped at the largest int.
    const long long left = static_cast<long long>(hp_) - amount;
    hp_ = left > INT32_MAX ? INT32_MAX : int(left);
    if (hp_ > 0) {
        if (model_) model_->playSE(SE_BREAK);
        return;
    }
    if (model_) model_->playSE(SE_KNOCKOUT);
    // Overkill is cut to zero, which keeps the loss computed in collision_enemy right and makes
    // later calls return at the top, so the knock-out plays once.
    hp_ = 0;
    if (body_ && body_->GetType() == b2_dynamicBody) {
        body_->ApplyLinearImpulse(b2Vec2(0, kKnockOutImpulseY), body_->GetWorldCenter(), true);
        body_->ApplyAngularImpulse(kKnockOutSpin * direction_, true);
    }
}

// Restores the hit points given at construction but leaves the fighter inactive, so it neither
// attacks nor takes damage until active_ is set again.
void BattleFighter0::reset() {
    active_ = false;
    punching_ = kicking_ = false;
    eventCode_ = kEventNone;
    hp_ = hpMax_;
    hits_.clear();
}
