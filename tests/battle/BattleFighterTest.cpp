// Tests for the battle fighter: attack bursts and their impulses, damage and knock-out, contact damage by closing speed, reset.
#include "game/NormalScreens.h"

#include "battle/BattleFighter0.h"
#include "level/LevelLoader.h"
#include "level/LevelSprite.h"
#include "scene/Layer.h"

#include <box2d/box2d.h>

namespace {

// One fighter (torso on a ballast, an arm and a leg on motors) standing on a floor, and two
// tagged balls far off to the side for contact tests. Metres; 32 points per metre.
const char* const kFighterLevel = R"({
  "body": [
    {"name": "floor", "position": {"x": 0, "y": -0.5},
     "fixture": [{"friction": 1, "polygon": {"vertices": {"x": [-20, 20, 20, -20], "y": [-0.5, -0.5, 0.5, 0.5]}}}]},
    {"name": "torso", "type": 2, "position": {"x": 0, "y": 1.5}, "awake": true, "customProperties": [{"name": "tag", "int": 1}],
     "fixture": [{"density": 1, "filter-groupIndex": -1, "polygon": {"vertices": {"x": [-0.5, 0.5, 0.5, -0.5], "y": [-1, -1, 1, 1]}}}]},
    {"name": "weight", "type": 2, "position": {"x": 0, "y": 0.25}, "awake": true,
     "fixture": [{"density": 4, "filter-groupIndex": -1, "circle": {"radius": 0.25}}]},
    {"name": "arm", "type": 2, "position": {"x": 0.6, "y": 1.5}, "awake": true,
     "fixture": [{"density": 1, "filter-groupIndex": -1, "circle": {"radius": 0.2}}]},
    {"name": "leg", "type": 2, "position": {"x": 0.3, "y": 0.5}, "awake": true,
     "fixture": [{"density": 1, "filter-groupIndex": -1, "circle": {"radius": 0.2}}]},
    {"name": "target", "type": 0, "position": {"x": 10, "y": 5}, "customProperties": [{"name": "tag", "int": 2}],
     "fixture": [{"circle": {"radius": 0.5}}]},
    {"name": "hitter", "type": 2, "position": {"x": 12, "y": 5}, "gravityScale": 0, "awake": true,
     "customProperties": [{"name": "tag", "int": 7}], "fixture": [{"density": 1, "circle": {"radius": 0.5}}]}
  ],
  "joint": [
    {"type": "revolute", "name": "ballast", "bodyA": 1, "bodyB": 2, "anchorA": {"x": 0, "y": -1.25}, "anchorB": 0,
     "enableLimit": true},
    {"type": "revolute", "name": "arm_main", "bodyA": 1, "bodyB": 3, "anchorA": {"x": 0.6, "y": 0}, "anchorB": 0,
     "motorSpeed": 10, "maxMotorTorque": 100},
    {"type": "revolute", "name": "leg_main", "bodyA": 1, "bodyB": 4, "anchorA": {"x": 0.3, "y": -1}, "anchorB": 0,
     "motorSpeed": 10, "maxMotorTorque": 100}
  ]})";

// Gives each test a started screen, its own Box2D world with the level above loaded into it, and
// one right-facing fighter made but not started. Nothing moves in the world until step() is
// called, so a test can read velocities straight after a command.
class BattleFighterTest : public NormalScreenTest {
protected:
    void SetUp() override {
        NormalScreenTest::SetUp();
        world_ = std::make_unique<b2World>(b2Vec2(0, -10));
        layer_ = eng::Layer::create();
        eng::Scene* s = eng::Scene::create();
        s->addChild(layer_);
        open(s);
        loader_ = std::make_unique<LevelLoader>(kFighterLevel, "fighter.plhs");
        ASSERT_TRUE(loader_->addObjectsToWorld(world_.get(), layer_));
        loader_->useLevelHelperCollisionHandling();
        fighter_ = make(BattleFighterRight);
        // Reading the sounds also empties the list, so what came before is dropped here and a test
        // counts only the sounds of its own actions.
        effects();
    }
    void TearDown() override {
        // The fighter is detached while the loader and the world still exist, then the loader goes
        // before the world its bodies live in. The pointer is null if an assertion in SetUp failed
        // before the fighter was made.
        if (fighter_) fighter_->detach();
        eng::safeRelease(fighter_);
        loader_.reset();
        world_.reset();
        NormalScreenTest::TearDown();
    }
    // Returns a fighter the caller owns: it is retained here, so whoever calls must detach() and
    // release() it before TearDown frees the loader. It has 500 hit points, and counts as landing
    // by the height of "weight" against 0.5 m.
    BattleFighter0* make(BattleFighterDirection d) {
        BattleFighter0* f =
            BattleFighter0::create(model, loader_.get(), 500, d, "torso", "arm_main", "leg_main", 0.5f, "weight");
        f->retain();
        return f;
    }
    b2Body* body(const char* name) { return loader_->spriteWithUniqueName(name)->getBody(); }
    b2RevoluteJoint* joint(const char* name) {
        // The cast is unchecked, so the name must be that of a revolute joint.
        return static_cast<b2RevoluteJoint*>(loader_->jointWithUniqueName(name));
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world_->Step(1 / 60.0f, 8, 3);
    }
    // The torso's velocity change made by `act`, with the torso held still before it.
    template <class F> b2Vec2 kickOf(F act, float* spin = nullptr) {
        // With both velocities zeroed and no world step inside, gravity and contacts add nothing:
        // what the torso has afterwards is purely impulse over mass, and angular impulse over
        // inertia.
        b2Body* t = body("torso");
        t->SetLinearVelocity(b2Vec2(0, 0));
        t->SetAngularVelocity(0);
        act();
        if (spin) *spin = t->GetAngularVelocity();
        return t->GetLinearVelocity();
    }

    std::unique_ptr<b2World> world_;
    std::unique_ptr<LevelLoader> loader_;
    eng::Layer* layer_ = nullptr;
    BattleFighter0* fighter_ = nullptr;
};

TEST_F(BattleFighterTest, APunchIsOneBurstOfMotorSoundAndImpulseEvenWhenPressedTwice) {
    ASSERT_TRUE(fighter_->isUsable());
    fighter_->start();
    ASSERT_TRUE(fighter_->isLanding());
    b2Body* t = body("torso");
    // The torso is 1 m by 2 m at density 1, so 2 kg. The push of 60 should then give 60 / 2 * 0.5
    // = 15 m/s forward and about 26 m/s up.
    const float mass = t->GetMass();
    const b2Vec2 dv = kickOf([&] {
        fighter_->punch();
        // If the second press pushed as well, the velocity change would come out doubled.
        fighter_->punch();
    });
    // Upright, fighter 1 is pushed up and forward at 60 degrees.
    EXPECT_NEAR(dv.x, 60 / mass * 0.5f, 1e-3);
    EXPECT_NEAR(dv.y, 60 / mass * 0.8660254f, 1e-3);
    EXPECT_TRUE(joint("arm_main")->IsMotorEnabled());
    EXPECT_TRUE(fighter_->isPunching());
    EXPECT_EQ(fighter_->getEventCode(), BattleFighter0::kEventPunch);
    // Still inside the burst: the press that follows must add no second swing sound.
    runFor(0.05);
    fighter_->punch();
    EXPECT_EQ(count(effects(), SE_SWING), 1);
    // Now 0.12 s after the first punch, the burst is over and the motor is off.
    runFor(0.07);
    EXPECT_FALSE(joint("arm_main")->IsMotorEnabled());
    EXPECT_FALSE(fighter_->isPunching());
    fighter_->punch();
    // The earlier count emptied the sound list, so this one swing belongs to the new punch alone.
    EXPECT_EQ(count(effects(), SE_SWING), 1);
}

TEST_F(BattleFighterTest, InTheAirTheLimbSwingsWithoutAnyImpulse) {
    fighter_->start();
    b2Body* w = body("weight");
    w->SetTransform(b2Vec2(0, 0.6f), 0); // above the landing height of 0.5 m
    ASSERT_FALSE(fighter_->isLanding());
    const b2Vec2 dv = kickOf([&] { fighter_->punch(); });
    EXPECT_EQ(dv, b2Vec2(0, 0));
    EXPECT_TRUE(joint("arm_main")->IsMotorEnabled());
    // Starts at a value other than the expected 0, so the check below proves that the spin was
    // really read.
    float spin = 1;
    const b2Vec2 dk = kickOf([&] { fighter_->kick(); }, &spin);
    EXPECT_EQ(dk, b2Vec2(0, 0));
    EXPECT_EQ(spin, 0);
    EXPECT_TRUE(joint("leg_main")->IsMotorEnabled());
    EXPECT_EQ(count(effects(), SE_SWING), 2);
}

TEST_F(BattleFighterTest, KickPushesBackAndUpAndTurnsByItsSideAndOverlapsAPunch) {
    for (BattleFighterDirection d : {BattleFighterRight, BattleFighterLeft}) {
        // Both fighters drive the same torso and joints, so the left one is tried on the bodies
        // the right one has just used.
        BattleFighter0* f = d == BattleFighterRight ? fighter_ : make(d);
        f->start();
        b2Body* t = body("torso");
        float spin = 0;
        const b2Vec2 dv = kickOf([&] { f->kick(); }, &spin);
        EXPECT_NEAR(dv.x, -10.0f * d / t->GetMass(), 1e-3);
        EXPECT_NEAR(dv.y, 20 / t->GetMass(), 1e-3);
        EXPECT_NEAR(spin, 280.0f * d / t->GetInertia(), 1e-3);
        // Each limb has its own burst, so a punch is accepted while the kick is still running.
        f->punch();
        EXPECT_TRUE(f->isKicking() && f->isPunching());
        EXPECT_EQ(f->getEventCode(), BattleFighter0::kEventPunch); // the later of the two
        f->clearEventCode();
        EXPECT_EQ(f->getEventCode(), BattleFighter0::kEventNone);
        runFor(0.15);
        EXPECT_FALSE(f->isKicking() || f->isPunching());
        if (f != fighter_) {
            f->detach();
            f->release();
        }
    }
}

TEST_F(BattleFighterTest, DamageDownToExactlyZeroIsAKnockOutAndNothingGoesBelow) {
    fighter_->start();
    b2Body* t = body("torso");
    fighter_->damage(120);
    EXPECT_EQ(fighter_->getHP(), 380);
    EXPECT_EQ(count(effects(), SE_BREAK), 1);
    float spin = 0;
    const b2Vec2 dv = kickOf([&] { fighter_->damage(380); }, &spin);
    EXPECT_EQ(fighter_->getHP(), 0);
    EXPECT_TRUE(fighter_->isDead());
    // Kept in a variable because a second call to effects() would find the list already empty.
    const std::vector<std::string> ko = effects();
    EXPECT_EQ(count(ko, SE_KNOCKOUT), 1);
    EXPECT_EQ(count(ko, SE_BREAK), 0);
    EXPECT_NEAR(dv.x, 0, 1e-4);
    EXPECT_NEAR(dv.y, 50 / t->GetMass(), 1e-3);
    // The inertia of the 2 kg torso is 2 * (1 + 4) / 12, about 0.83, so the spin is about 1200
    // rad/s.
    EXPECT_NEAR(spin, 1000 / t->GetInertia(), 1e-3);
    // Further blows do nothing at all.
    const b2Vec2 after = kickOf([&] { fighter_->damage(50); });
    EXPECT_EQ(fighter_->getHP(), 0);
    EXPECT_EQ(after, b2Vec2(0, 0));
    EXPECT_TRUE(effects().empty());

    // Past zero in one blow: still 0, not negative.
    BattleFighter0* other = make(BattleFighterLeft);
    other->start();
    other->damage(9999);
    EXPECT_EQ(other->getHP(), 0);
    other->detach();
    other->release();

    // Stopped fighters take no damage and do not attack.
    BattleFighter0* idle = make(BattleFighterRight);
    idle->damage(10);
    idle->punch();
    EXPECT_EQ(idle->getHP(), 500);
    EXPECT_FALSE(idle->isPunching());
    idle->detach();
    idle->release();
}

// A ball tagged 7 meets a static ball tagged 2 at a set closing speed along the line of
// their centres (no gravity on it), so the normal speed at the touch is exactly that.
TEST_F(BattleFighterTest, ContactsDealTwiceTheClosingSpeedTruncatedAboveOnePointAndOnlyAsTheyBegin) {
    struct Case {
        float speed;
        int damage;
    };
    // Twice the speed, cut to a whole number: 0.5 gives 1.0, which is not above one point, so 0;
    // 0.6 gives 1.2, so 1; 3.2 gives 6.4, so 6; 12.4 gives 24.8, so 24.
    const Case cases[] = {{0.5f, 0}, {0.6f, 1}, {3.2f, 6}, {12.4f, 24}};
    for (const Case& c : cases) {
        fighter_->reset();
        fighter_->start();
        // 2 and 7 are the tags of the target and the hitter; no body in this level carries 99 or
        // 98.
        fighter_->setupCollision(2, 99, 7, 98);
        b2Body* hitter = body("hitter");
        // The balls touch when their centres are 1 m apart, at x = 11. Starting two and a half
        // steps of travel further out puts the touch in the third step at every speed, well within
        // the eight that are run.
        hitter->SetTransform(b2Vec2(11.0f + c.speed / 60 * 2.5f, 5), 0);
        hitter->SetLinearVelocity(b2Vec2(-c.speed, 0));
        for (int i = 0; i < 8; ++i) step();
        EXPECT_EQ(fighter_->getHP(), 500 - c.damage) << "closing at " << c.speed << " m/s";
        // A damaging contact is kept for the arena to show, where it touched: the target's face.
        const std::vector<BattleFighter0::Hit> hits = fighter_->takeHits();
        ASSERT_EQ(hits.size(), c.damage ? 1u : 0u) << c.speed;
        if (c.damage) {
            EXPECT_EQ(hits[0].amount, c.damage);
            EXPECT_NEAR(hits[0].x, 10.5f, 0.05f);
            EXPECT_NEAR(hits[0].y, 5.0f, 0.05f);
        }
        // Taking the hits also clears them, so one contact is shown once.
        EXPECT_TRUE(fighter_->takeHits().empty());
        // Parting is an end contact: never damage.
        const int hp = fighter_->getHP();
        // Moving off at 30 m/s would cost 60 points if the end of a contact were counted like its
        // beginning.
        hitter->SetLinearVelocity(b2Vec2(30, 0));
        step(10);
        EXPECT_EQ(fighter_->getHP(), hp);
        // The next round registers its callbacks again, so these are removed first to keep one
        // contact from being dealt with twice.
        loader_->cancelCollisionCallbacks(fighter_);
    }
    // Stopped, the same blow is ignored.
    fighter_->reset();
    // There is no start() after the reset. The gap of 0.2 m closes in one step at 12 m/s, and a
    // running fighter would lose 24 points.
    fighter_->setupCollision(2, 99, 7, 98);
    body("hitter")->SetTransform(b2Vec2(11.2f, 5), 0);
    body("hitter")->SetLinearVelocity(b2Vec2(-12, 0));
    step(8);
    EXPECT_EQ(fighter_->getHP(), 500);
}

TEST_F(BattleFighterTest, ResetLeavesAStoppedFighterWithFullHitPointsAndNoEvent) {
    fighter_->start();
    // The reset comes in the middle of a kick and after a loss of 100, so it has a burst, an event
    // and hit points to restore.
    fighter_->kick();
    fighter_->damage(100);
    fighter_->reset();
    EXPECT_FALSE(fighter_->isActive());
    EXPECT_FALSE(fighter_->isKicking());
    EXPECT_EQ(fighter_->getHP(), 500);
    EXPECT_EQ(fighter_->getHPMax(), 500);
    EXPECT_EQ(fighter_->getEventCode(), BattleFighter0::kEventNone);
}

// A level without the fighter's names makes an unusable fighter that ignores every command.
TEST_F(BattleFighterTest, MissingPartsMakeAFighterThatDoesNothing) {
    // The torso and the leg joint do exist here; the missing arm joint and weight are enough to
    // make the whole fighter unusable, so even the kick is ignored.
    BattleFighter0* f = BattleFighter0::create(model, loader_.get(), 500, BattleFighterRight, "torso", "nope",
                                               "leg_main", 0.5f, "floor_missing");
    EXPECT_FALSE(f->isUsable());
    f->start();
    f->punch();
    f->kick();
    EXPECT_FALSE(f->isPunching() || f->isKicking());
    EXPECT_TRUE(effects().empty());
}

} // namespace
