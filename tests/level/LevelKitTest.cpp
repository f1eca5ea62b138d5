// Tests for the level kit: reading level files, building them in a world, names, tags, contacts and clean-up.
#include "level/LevelFile.h"
#include "level/LevelLoader.h"
#include "level/LevelSettings.h"
#include "level/LevelSprite.h"

#include "base/Log.h"
#include "base/Ref.h"
#include "platform/FileUtils.h"
#include "scene/Node.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Two bodies on a revolute joint above a static ground, one free picture; numbers in metres.
const char* const kGood = R"({
  "customProperties": [{"name": "pointsPerMeter", "float": 40}],
  "body": [
    {"name": "ground", "type": 0, "position": 0,
     "customProperties": [{"name": "tag", "int": 7}],
     "fixture": [{"friction": 0.5, "chain": {"vertices": {"x": [-10, 10], "y": [0, 0]}}},
                 {"edge": {"vertex1": {"x": -10, "y": 0}, "vertex2": {"x": -10, "y": 5}}}]},
    {"name": "torso", "type": 2, "position": {"x": 1, "y": 2}, "angle": 0.5,
     "customProperties": [{"name": "uniqueName", "string": "fighter0_body"}, {"name": "tag", "int": 1}],
     "fixture": [{"density": 2, "friction": "3f000000", "restitution": 0.25, "filter-categoryBits": 2,
                  "filter-maskBits": 5, "filter-groupIndex": -1,
                  "polygon": {"vertices": {"x": [-0.5, 0.5, 0.5, -0.5], "y": [-1, -1, 1, 1]}}}]},
    {"name": "arm", "type": 2, "position": {"x": 2, "y": 2},
     "fixture": [{"density": 1, "circle": {"center": {"x": 0.1, "y": 0}, "radius": 0.25}}]}
  ],
  "joint": [{"type": "revolute", "name": "1p_arm_main", "bodyA": 1, "bodyB": 2,
             "anchorA": {"x": 0.5, "y": 0}, "anchorB": 0, "enableLimit": true, "lowerLimit": -1,
             "upperLimit": 2, "enableMotor": false, "motorSpeed": 12, "maxMotorTorque": 300}],
  "image": [{"name": "torso picture", "file": "pictures/fighter0_body.png", "body": 1, "center": {"x": 0, "y": 0.25},
             "scale": 2, "renderOrder": 3},
            {"name": "sign", "body": -1, "center": {"x": 3, "y": 4},
             "customProperties": [{"name": "frame", "string": "battle_fight"}, {"name": "uniqueName", "string": "sign"},
                                  {"name": "tag", "int": 9}]}]
})";

// Builds levels from JSON text in a real Box2D world and compares the bodies, joints and sprites
// with what the text says. A loader first parses and validates its level, then addObjectsToWorld
// creates the physics in the world and the sprites under a layer, and only then can contacts be
// registered. Clean-up runs in two steps, removeAllPhysics and then removeMainLayer. The world,
// the parent layer and a scratch folder are new for each test.
class LevelKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are shared by the whole process, so the ratio is set again before each test
        // instead of relying on what an earlier one left.
        LevelSettings::sharedInstance().setConvertRatio(eng::Vec2(1, 1));
        layer_ = eng::Node::create();
        // Keeps the layer alive when the autorelease pool is drained in the middle of a test;
        // TearDown gives this reference back.
        layer_->retain();
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        dir_ = ::testing::TempDir() + "level-kit-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The layer goes first, and the drain then frees what the pool still holds. The world is a
        // member and outlives both steps, so it still exists while sprites are being freed.
        eng::safeRelease(layer_);
        eng::AutoreleasePool::shared().drain();
        std::error_code ec;
        // The error_code form does not throw, so a folder that cannot be removed does not fail a
        // test that passed.
        std::filesystem::remove_all(dir_, ec);
    }
    std::string put(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static int bodyCount(b2World& w) { return w.GetBodyCount(); }

    b2World world_{b2Vec2(0, -10)};
    eng::Node* layer_ = nullptr;
    std::string dir_;
};

TEST_F(LevelKitTest, BuildsBodiesFixturesJointsAndSpritesWhereTheFileSays) {
    LevelLoader loader(kGood, "good.plhs");
    ASSERT_TRUE(loader.isValid()) << loader.getError();
    EXPECT_FLOAT_EQ(loader.pixelsToMeterRatio(), 40);
    // 80 level pixels are 40 points, one metre at 40 points per metre.
    loader.loadLevelsWithOffset(eng::Vec2(80, 0));
    ASSERT_TRUE(loader.addObjectsToWorld(&world_, layer_));
    // The three entries under "body" only; the free picture named sign has body -1 and adds none.
    EXPECT_EQ(bodyCount(world_), 3);
    EXPECT_EQ(world_.GetJointCount(), 1);

    LevelSprite* torso = loader.spriteWithUniqueName("fighter0_body");
    ASSERT_NE(torso, nullptr);
    EXPECT_EQ(torso->getTag(), 1);
    b2Body* body = torso->getBody();
    ASSERT_NE(body, nullptr);
    // The link works in both directions, which lets code that holds only a b2Body reach its
    // sprite.
    EXPECT_EQ(LevelSprite::fromBody(body), torso);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    // The file says x is 1 and the offset adds one metre, giving 2. The offset has no vertical
    // part, so y stays 2.
    EXPECT_FLOAT_EQ(body->GetPosition().x, 2);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 2);
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.5f);
    EXPECT_FLOAT_EQ(torso->getPositionX(), 80);
    EXPECT_FLOAT_EQ(torso->getPositionY(), 80);
    // Box2D angles are radians counterclockwise and sprite rotation is degrees clockwise, so 0.5
    // becomes -0.5 * 180 / pi, about -28.648.
    EXPECT_NEAR(torso->getRotation(), -28.6479f, 1e-3);
    EXPECT_NEAR(body->GetMass(), 2 * 1 * 2, 1e-4); // density 2 on a 1 x 2 m box
    const b2Fixture* f = body->GetFixtureList();
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.5f); // written as the hex of 0.5
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.25f);
    EXPECT_EQ(f->GetFilterData().categoryBits, 2);
    EXPECT_EQ(f->GetFilterData().maskBits, 5);
    EXPECT_EQ(f->GetFilterData().groupIndex, -1);

    // The picture sits at its centre inside the body's sprite, 2 m tall.
    ASSERT_EQ(torso->getChildrenCount(), 1u);
    const eng::Node* picture = torso->getChildren()[0];
    // Measured from the body's origin: a centre of 0.25 m at 40 points per metre is 10 points.
    EXPECT_FLOAT_EQ(picture->getPositionY(), 10);
    EXPECT_EQ(torso->getZOrder(), 3);

    auto* joint = static_cast<b2RevoluteJoint*>(loader.jointWithUniqueName("1p_arm_main"));
    ASSERT_NE(joint, nullptr);
    // The lookup returns the base joint type and the static_cast checks nothing, so this line is
    // what confirms the cast.
    EXPECT_EQ(joint->GetType(), e_revoluteJoint);
    // The file's bodyA is an index into its body array, where 1 is the torso.
    EXPECT_EQ(joint->GetBodyA(), body);
    EXPECT_TRUE(joint->IsLimitEnabled());
    EXPECT_FLOAT_EQ(joint->GetLowerLimit(), -1);
    EXPECT_FLOAT_EQ(joint->GetUpperLimit(), 2);
    EXPECT_FALSE(joint->IsMotorEnabled());
    // Speed and torque are kept although the motor is off, so it can be enabled later with the
    // file's values.
    EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), 12);
    EXPECT_FLOAT_EQ(joint->GetMaxMotorTorque(), 300);

    // Unnamed bodies fall back to the editor's name; the free picture keeps its own.
    ASSERT_NE(loader.spriteWithUniqueName("ground"), nullptr);
    EXPECT_EQ(loader.spriteWithUniqueName("ground")->getBody()->GetType(), b2_staticBody);
    // Box2D puts a new fixture at the head of the list, so the first one found is the edge, the
    // last in the file, and not the chain.
    EXPECT_EQ(loader.spriteWithUniqueName("ground")->getBody()->GetFixtureList()->GetType(), b2Shape::e_edge);
    LevelSprite* sign = loader.spriteWithUniqueName("sign");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->getBody(), nullptr);
    // 3 m is 120 points, plus the 40 points of offset. Free pictures shift with the level just as
    // bodies do.
    EXPECT_FLOAT_EQ(sign->getPositionX(), 160);
    EXPECT_FLOAT_EQ(sign->getPositionY(), 160);
    EXPECT_EQ(loader.spritesWithTag(9).size(), 1u);
    EXPECT_EQ(loader.spriteWithUniqueName("nobody"), nullptr);
    EXPECT_EQ(loader.jointWithUniqueName("nothing"), nullptr);
    // A plain change of scale: the level's offset is not added, so 1 m gives 40 and not 80.
    EXPECT_EQ(loader.metersToPoints(b2Vec2(1, -2)), eng::Vec2(40, -80));
    EXPECT_EQ(loader.getMainLayer()->getParent(), layer_);

    eng::setLogCapture(true);
    std::string missing;
    EXPECT_TRUE(loader.hasNames({"fighter0_body", "sign"}, {"1p_arm_main"}));
    // The message that goes to the log is also copied into the optional last argument.
    EXPECT_FALSE(loader.hasNames({"fighter0_body"}, {"2p_arm_main"}, &missing));
    EXPECT_EQ(missing, "level good.plhs: no joint named \"2p_arm_main\"");
    EXPECT_NE(eng::takeLogCapture().find(missing), std::string::npos);
    eng::setLogCapture(false);
}

// Each fault is refused with one line that names the file and the fault.
TEST_F(LevelKitTest, BadLevelsAreRefusedWithOneLineNamingFileAndFault) {
    struct Case {
        const char* text;
        const char* fault;
    };
    // Indices, numbers and shapes are checked while reading, before Box2D sees them. In the "not
    // convex" case the corners run (0,0), (2,0), (1,0.2), (1,2): the outline turns left at the
    // second corner and right at the third, which leaves a dent.
    const Case cases[] = {
        {"{\"body\": [", "not JSON"},
        {"[1, 2]", "top level is not an object"},
        {R"({"body": [{"type": 2}, {"type": 2}], "joint": [{"type": "revolute", "bodyA": 0, "bodyB": 5}]})",
         "bodyB 5 does not exist"},
        {R"({"body": [{"type": 2}], "joint": [{"type": "revolute", "bodyA": 0, "bodyB": 0}]})",
         "joins a body to itself"},
        {R"({"body": [{"type": 2}, {}], "joint": [{"type": "weld", "bodyA": 0, "bodyB": 1}]})",
         "unsupported joint type"},
        {R"({"body": [{"position": {"x": "7fc00000", "y": 0}}]})", "not a finite number"},
        {R"({"body": [{"position": {"x": 1e30, "y": 0}}]})", "out of range"},
        {R"({"body": [{"type": 7}]})", "\"type\" is out of range"},
        {R"({"body": [{"fixture": [{"density": -1, "circle": {"radius": 1}}]}]})", "\"density\" is out of range"},
        {R"({"body": [{"fixture": [{"polygon": {"vertices": {"x": [0, 2, 1, 1], "y": [0, 0, 0.2, 2]}}}]}]})",
         "not convex"},
        {R"({"body": [{"fixture": [{"polygon": {"vertices": {"x": [0, 1, 2], "y": [0, 0, 0]}}}]}]})",
         "straight or folded"},
        {R"({"body": [{"fixture": [{"chain": {"vertices": {"x": [0, 0], "y": [0, 0]}}}]}]})", "too close"},
        {R"({"body": [{"fixture": [{"circle": {"radius": 1}, "edge": {"vertex1": 0, "vertex2": {"x": 1, "y": 0}}}]}]})",
         "more than one shape"},
        {R"({"body": [{"fixture": [{"density": 1}]}]})", "no shape"},
        {R"({"body": [{"name": "a"}, {"name": "a"}]})", "\"a\" is used twice"},
        {R"({"body": [{}], "image": [{"file": "x.png", "body": 3}]})", "body 3 does not exist"},
        {R"({"image": [{"body": -1}]})", "names no picture"},
        {R"({"body": [{}, {}], "joint": [{"type": "revolute", "bodyA": 0, "bodyB": 1, "lowerLimit": 1, "upperLimit": 0}]})",
         "lower limit above upper"},
    };
    for (const Case& c : cases) {
        // Capture starts before the constructor, because parsing and its complaint both happen
        // there. Taking the log for each case keeps the line count below to that case alone.
        eng::setLogCapture(true);
        LevelLoader loader(c.text, "bad.plhs");
        const std::string log = eng::takeLogCapture();
        eng::setLogCapture(false);
        EXPECT_FALSE(loader.isValid()) << c.text;
        // Finding the prefix at position 0 means the message starts with it.
        EXPECT_EQ(loader.getError().rfind("level bad.plhs: ", 0), 0u) << loader.getError();
        EXPECT_NE(loader.getError().find(c.fault), std::string::npos) << loader.getError() << " / wanted " << c.fault;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_FALSE(loader.addObjectsToWorld(&world_, layer_));
        // Nothing is half built: the case with bodyB 5 has two sound bodies, and neither may reach
        // the world.
        EXPECT_EQ(bodyCount(world_), 0);
        // The duplicate-name case does contain an "a", so this shows that a refused level offers
        // no sprites either.
        EXPECT_EQ(loader.spriteWithUniqueName("a"), nullptr);
    }

    eng::setLogCapture(true);
    // With a single argument the loader takes a path and reads the file itself. The error names
    // the file without its folder.
    LevelLoader missing(dir_ + "/absent.plhs");
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(missing.getError(), "level absent.plhs: file not found");
    EXPECT_NE(eng::takeLogCapture().find("level absent.plhs: file not found"), std::string::npos);
    eng::setLogCapture(false);
}

TEST_F(LevelKitTest, TaggedContactsReportBeginThenEndWithTheRegisteredTagFirst) {
    // A ball tagged 3 drops on a floor tagged 8, then is thrown back up.
    const char* level = R"({
      "body": [
        {"name": "floor", "customProperties": [{"name": "tag", "int": 8}],
         "fixture": [{"polygon": {"vertices": {"x": [-5, 5, 5, -5], "y": [-1, -1, 0, 0]}}}]},
        {"name": "ball", "type": 2, "position": {"x": 0, "y": 1}, "awake": true,
         "customProperties": [{"name": "tag", "int": 3}],
         "fixture": [{"density": 1, "circle": {"radius": 0.5}}]},
        {"name": "other", "type": 2, "position": {"x": 3, "y": 1}, "awake": true,
         "fixture": [{"density": 1, "circle": {"radius": 0.5}}]}
      ]})";
    LevelLoader loader(level, "contacts.plhs");
    ASSERT_TRUE(loader.addObjectsToWorld(&world_, layer_));
    loader.useLevelHelperCollisionHandling();
    // Holds copies, so the details can be examined after the step that reported them. The contact
    // pointer inside is only compared with null, since Box2D may free a contact once the step is
    // over.
    std::vector<LevelContactInfo> seen;
    int other = 0;
    // Only the addresses matter: they identify who registered, so two owners with the same value
    // remain distinct.
    const int owner = 0, otherOwner = 0;
    // Registered in the opposite order to Box2D's fixture order on purpose: body A must carry tag 8.
    loader.registerBeginOrEndCollisionCallbackBetweenTagA(8, 3, &owner,
                                                          [&seen](LevelContactInfo* i) { seen.push_back(*i); });
    // The other ball lands on the same floor but has no tag, so this pair must not match it.
    loader.registerBeginOrEndCollisionCallbackBetweenTagA(8, 1, &otherOwner, [&other](LevelContactInfo*) { ++other; });
    b2Body* floor = loader.spriteWithUniqueName("floor")->getBody();
    b2Body* ball = loader.spriteWithUniqueName("ball")->getBody();
    // The ball's lowest point starts 0.5 m above the floor and takes about 0.32 s, or 19 steps, to
    // fall. Sixty steps leave room, and the loop stops at the first report.
    for (int i = 0; i < 60 && seen.empty(); ++i) world_.Step(1 / 60.0f, 8, 3);
    ASSERT_EQ(seen.size(), 1u);
    // Type 1 marks the beginning of a contact; the end is reported further down as type 0.
    EXPECT_EQ(seen[0].contactType, 1);
    EXPECT_EQ(seen[0].bodyA, floor);
    EXPECT_EQ(seen[0].bodyB, ball);
    EXPECT_EQ(seen[0].tagA, 8);
    EXPECT_EQ(seen[0].spriteB, loader.spriteWithUniqueName("ball"));
    EXPECT_NE(seen[0].contact, nullptr);
    ball->SetLinearVelocity(b2Vec2(0, 20));
    for (int i = 0; i < 30 && seen.size() < 2; ++i) world_.Step(1 / 60.0f, 8, 3);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].contactType, 0);
    EXPECT_EQ(seen[1].bodyA, floor);
    EXPECT_EQ(other, 0); // the untagged ball never counts

    // A cancelled owner hears nothing more; the other registration stays.
    loader.cancelCollisionCallbacks(&owner);
    EXPECT_EQ(loader.collisionCallbackCount(), 1u);
    // Thrown at 20 m/s under a gravity of 10, the ball is back after about 4 s, which these 240
    // steps cover. It does land again, so the silence comes from the cancelled registration and
    // not from a ball still in the air.
    for (int i = 0; i < 240; ++i) world_.Step(1 / 60.0f, 8, 3);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(LevelKitTest, PhysicsGoesBeforeSpritesAndALevelCanBeRebuiltEveryRound) {
    // A body of the screen's own (the stage) stays through every round.
    b2BodyDef stageDef;
    world_.CreateBody(&stageDef);
    LevelLoader loader(kGood, "good.plhs");
    for (int round = 0; round < 3; ++round) {
        // In the first round nothing has been built yet, so both removals must also cope with an
        // empty level. Physics goes first, while the sprites still exist and can be told that
        // their bodies are gone.
        loader.removeAllPhysics();
        loader.removeMainLayer();
        EXPECT_EQ(layer_->getChildrenCount(), 0u);
        ASSERT_TRUE(loader.addObjectsToWorld(&world_, layer_));
        // Repeated every round because removeAllPhysics drops both the listener and the registered
        // callbacks.
        loader.useLevelHelperCollisionHandling();
        loader.registerBeginOrEndCollisionCallbackBetweenTagA(1, 7, this, [](LevelContactInfo*) {});
        // Three bodies from the level and the stage, in every round; a higher count would mean
        // that an earlier round left bodies behind.
        EXPECT_EQ(bodyCount(world_), 4);
        EXPECT_EQ(layer_->getChildrenCount(), 1u);
        world_.Step(1 / 60.0f, 8, 3);
    }
    // Adding again without clearing is refused rather than doubling the level.
    eng::setLogCapture(true);
    EXPECT_FALSE(loader.addObjectsToWorld(&world_, layer_));
    eng::setLogCapture(false);
    EXPECT_EQ(bodyCount(world_), 4);

    LevelSprite* torso = loader.spriteWithUniqueName("fighter0_body");
    // Keeps the sprite alive past the removal of its layer, so its links can still be examined
    // after the drain.
    torso->retain();
    ASSERT_TRUE(loader.removeAllPhysics());
    // Only the stage is left: the loader destroys the bodies it made and does not empty the world.
    EXPECT_EQ(bodyCount(world_), 1);
    EXPECT_EQ(world_.GetJointCount(), 0);
    EXPECT_EQ(torso->getBody(), nullptr);
    EXPECT_EQ(loader.jointWithUniqueName("1p_arm_main"), nullptr);
    EXPECT_EQ(loader.collisionCallbackCount(), 0u);
    // Box2D begins with a default listener, so null shows that the loader took itself out.
    // Otherwise the world could call a loader that no longer exists.
    EXPECT_EQ(world_.GetContactManager().m_contactListener, nullptr);
    EXPECT_EQ(loader.spriteWithUniqueName("fighter0_body"), torso); // the sprites stay until the layer goes
    loader.removeMainLayer();
    EXPECT_EQ(loader.spriteWithUniqueName("fighter0_body"), nullptr);
    EXPECT_EQ(layer_->getChildrenCount(), 0u);
    eng::AutoreleasePool::shared().drain();
    // A sprite that outlives its layer must not keep a pointer to the freed parent.
    EXPECT_EQ(torso->getParent(), nullptr);
    torso->release();
}

TEST_F(LevelKitTest, PhysicsCannotBeRemovedFromInsideAContact) {
    // Two circles of radius 1 with centres 1.5 apart overlap from the start, so the first step
    // already reports a contact.
    const char* level = R"({"body": [
        {"customProperties": [{"name": "tag", "int": 1}], "fixture": [{"circle": {"radius": 1}}]},
        {"type": 2, "awake": true, "position": {"x": 0, "y": 1.5}, "customProperties": [{"name": "tag", "int": 2}],
         "fixture": [{"density": 1, "circle": {"radius": 1}}]}]})";
    LevelLoader loader(level, "lock.plhs");
    ASSERT_TRUE(loader.addObjectsToWorld(&world_, layer_));
    loader.useLevelHelperCollisionHandling();
    int refused = 0;
    loader.registerBeginOrEndCollisionCallbackBetweenTagA(1, 2, this, [&](LevelContactInfo*) {
        // The callback runs inside Step, when the world is locked and Box2D allows no body to be
        // destroyed. The loader has to answer false and leave everything in place.
        if (!loader.removeAllPhysics()) ++refused;
    });
    eng::setLogCapture(true);
    world_.Step(1 / 60.0f, 8, 3);
    eng::setLogCapture(false);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(bodyCount(world_), 2);
}

TEST_F(LevelKitTest, BatchSpritesComeFromASheetFileWithTheirOwnBody) {
    const std::string sheet = put("mini.pshs", R"({
      "customProperties": [{"name": "sheet", "string": "UntitledSheet"}],
      "body": [{"name": "actor_mini", "type": 2, "customProperties": [{"name": "tag", "int": 4}],
                "fixture": [{"density": 1, "polygon": {"vertices": {"x": [-0.5, 0.5, 0.5, -0.5], "y": [-0.5, -0.5, 0.5, 0.5]}}}]}],
      "image": [{"file": "actor_mini.png", "body": 0}]})");
    // Has no bodies of its own, so every body counted later comes from the sheet.
    LevelLoader loader(R"({"body": []})", "empty.plhs");
    eng::setLogCapture(true);
    // The sheet and the name are both right here; it fails because the sprite's body needs a
    // world, which the loader gets only from addObjectsToWorld, even for an empty level.
    EXPECT_EQ(loader.batchSpriteWithName("actor_mini", "UntitledSheet", sheet), nullptr); // no world yet
    ASSERT_TRUE(loader.addObjectsToWorld(&world_, layer_));
    // The sheet name must match the "sheet" property inside the file; the file's own name does not
    // count.
    EXPECT_EQ(loader.batchSpriteWithName("actor_mini", "OtherSheet", sheet), nullptr);
    EXPECT_EQ(loader.batchSpriteWithName("nobody", "UntitledSheet", sheet), nullptr);
    EXPECT_EQ(loader.batchSpriteWithName("actor_mini", "UntitledSheet", dir_ + "/missing.pshs"), nullptr);
    const std::string log = eng::takeLogCapture();
    eng::setLogCapture(false);
    EXPECT_NE(log.find("not \"OtherSheet\""), std::string::npos) << log;
    EXPECT_NE(log.find("missing.pshs: file not found"), std::string::npos) << log;

    LevelSprite* a = loader.batchSpriteWithName("actor_mini", "UntitledSheet", sheet);
    LevelSprite* b = loader.batchSpriteWithName("actor_mini", "UntitledSheet", sheet);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Every call builds a new sprite with a body of its own, so one sheet entry can serve many
    // actors.
    EXPECT_NE(a->getBody(), b->getBody());
    EXPECT_EQ(a->getBody()->GetType(), b2_dynamicBody);
    EXPECT_EQ(a->getTag(), 4);
    EXPECT_EQ(a->getParent(), loader.getMainLayer());
    // Moves the body along with the sprite. This level gives no pointsPerMeter, and the results
    // show 32 in use: 64 / 32 is 2 and 320 / 32 is 10.
    a->transformPosition(eng::Vec2(64, 320));
    a->transformRotation(90);
    EXPECT_FLOAT_EQ(a->getBody()->GetPosition().x, 2);
    EXPECT_FLOAT_EQ(a->getBody()->GetPosition().y, 10);
    // A clockwise quarter turn of the sprite is -pi/2 for the body.
    EXPECT_NEAR(a->getBody()->GetAngle(), -1.5707963f, 1e-5);
    // One body for each of the two sprites; the failed requests above left none behind.
    EXPECT_EQ(bodyCount(world_), 2);
    // Bodies made from a sheet are removed with the level's own, and the sprite stays behind
    // without one.
    loader.removeAllPhysics();
    EXPECT_EQ(bodyCount(world_), 0);
    EXPECT_EQ(a->getBody(), nullptr);
}

} // namespace
