// Version-2 fighters: bodies, attacks, announcements, counters, guards, knock-backs and knock-outs.
#include "RecordingHostBridge.h"

#include "action/ActionManager.h"
#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "audio/RecordingAudio.h"
#include "base/Ref.h"
#include "core/Clock.h"
#include "core/Scheduler.h"
#include "fighter/Fighter2.h"
#include "fighter/FighterBase.h"
#include "fighter/FighterOwner.h"
#include "fighter/FighterParts.h"
#include "model/GameBaseModel.h"
#include "model/GameModel.h"
#include "platform/FileUtils.h"
#include "scene/DrawNode.h"
#include "scene/RenderTexture.h"
#include "scene/Sprite.h"
#include "store/KeyValueStore.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Puts version-2 fighters on a bare running stage, without the fight screen, and checks how they
// look, move, strike and fall. put() creates and configures a fighter, and step() advances actions
// and timers by 1/60 s frames. The tests call process() themselves for jumps and for dropping a
// guard, and collisionFighter() after a step to let a live part strike. A hit changes hit points,
// plays a sound and reports to a RecordingOwner. Expected bodies and attack times come from
// tables. The action manager and caches are shared by the whole process, so TearDown empties them.
constexpr float kFrame = 1 / 60.f;

// The fight screen's side of a fight, as far as fighters see it.
class RecordingOwner : public FighterOwner {
public:
    // 1p counts belong to the fighter facing right (direction 1), 2p to the one facing left (-1).
    // Counters and not flags, so a hit reported twice shows up.
    int shake1p = 0, shake2p = 0, bigShake1p = 0, bigShake2p = 0;
    std::vector<eng::Vec2> hits, bigHits;
    void shakeGauge1p() override { ++shake1p; }
    void shakeGauge2p() override { ++shake2p; }
    void bigShakeGauge1p() override { ++bigShake1p; }
    void bigShakeGauge2p() override { ++bigShake2p; }
    void showParticleHit(const eng::Vec2& p) override { hits.push_back(p); }
    void showParticleBigHit(const eng::Vec2& p) override { bigHits.push_back(p); }
};

class FighterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Positions used below, such as 480 for the middle, assume this width of 960.
        GameBaseModel::setDisplay(960, 640, true, false, false, 1);
        // Part pictures come from this sheet, and a part whose frame is missing is left out of its
        // fighter. A failure here keeps the test body from running on incomplete bodies.
        ASSERT_TRUE(eng::SpriteFrameCache::shared().addSpriteFramesWithFile(std::string(PINDOL_RESOURCES) +
                                                                            "/texture/tex_ver2_UntitledSheet.plist"));
        eng::FileUtils::shared()->setSearchPaths({std::string(PINDOL_RESOURCES) + "/se/"});
        stage_ = eng::Node::create();
        // The stage has no parent to hold it, so the fixture keeps its own reference until
        // TearDown.
        stage_->retain();
        stage_->onEnter(); // a running stage, so the fighters' actions step
    }

    // The stage is stopped and released with its fighters first, then leftover actions go, then
    // the pool gives up its objects. The frame and texture caches are emptied last, once the
    // sprites using them have been let go.
    void TearDown() override {
        stage_->onExit();
        stage_->cleanup();
        stage_->release();
        eng::ActionManager::shared().removeAllActions();
        eng::AutoreleasePool::shared().drain();
        eng::SpriteFrameCache::shared().removeAll();
        eng::TextureCache::shared().removeAll();
    }

    // A roster fighter on the stage at (x, its base y).
    FighterBase* put(int type, int direction, float x, double hp = 1000, double punch = 100, double kick = 80,
                     double heading = 50, float motionWait = 1.0f, FighterOwner* owner = nullptr) {
        // Many expected numbers below rest on the default powers: 100 for a punch, 80 for a kick,
        // 50 for a heading, against 1000 hit points. An unknown type gives nullptr and leaves the
        // stage unchanged.
        FighterBase* f = Fighter2::create(type);
        if (!f) return nullptr;
        f->setting(owner, direction, hp, punch, kick, heading, motionWait);
        f->setPosition(x, static_cast<float>(f->getBasePosY()));
        stage_->addChild(f);
        return f;
    }

    // One frame of the engine: actions, then timers.
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Actions come first, so timers see the parts as this frame has moved them. process()
            // is not called here.
            eng::ActionManager::shared().update(kFrame);
            eng::Scheduler::shared().update(kFrame);
        }
    }
    // Half a frame is added before the cut, so 0.45 s gives 27 frames even if the float product
    // falls just under 27.
    static int frames(float seconds) { return static_cast<int>(seconds * 60 + 0.5f); }

    // The sound files started since the last call.
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        const auto& calls = audio_->calls();
        // Starts where the previous call stopped and then skips past all recorded calls, including
        // those that are not effects. A bare sounds() therefore throws away what has played so
        // far.
        for (size_t i = seenCalls_; i < calls.size(); ++i)
            if (calls[i].op == "playEffect") out.push_back(calls[i].file);
        seenCalls_ = calls.size();
        return out;
    }

    // The part sprite of `fighter` showing `frame`.
    static FighterParts* part(FighterBase* fighter, const std::string& frame) {
        // Looks at direct children and returns the first match, or nullptr when the fighter was
        // built without that part.
        for (eng::Node* n : fighter->getChildren())
            if (auto* p = dynamic_cast<FighterParts*>(n); p && p->getFrameName() == frame) return p;
        return nullptr;
    }

    // Must stay above audio_: members are initialised in order of declaration, and audio_ takes
    // its pointer from this object.
    TestSandbox sandbox_{TestSandbox::Scope::Game, 1767225600.0};
    eng::RecordingAudio* audio_ = &sandbox_.audio();
    size_t seenCalls_ = 0;
    eng::Node* stage_ = nullptr;
};

// Expected for a normal, unguarded hit; kChip replaces it when the hit is guarded and
// kCounterSound when it is a counter.
const char* const kBreak = "OMT004_03S002.mp3";
const char* const kSwing = "OMT004_15S004.mp3";
const char* const kHeadingSound = "OMT004_06S001.mp3";
const char* const kChip = "OMT004_03S004.mp3";
// Expected when the fighter facing left is knocked out; kFinish below is for the one facing right.
const char* const kKnockOut = "OMT001_13S011.mp3";
const char* const kFinish = "OMT004_13S018.mp3";
const char* const kCounterSound = "OMT004_03S001.mp3";

// --- bodies

// One boxed part of a roster body: where its pivot pixel and hit box put the box in the world.
struct BoxedPart {
    float ax, ay, x, y, w, h, bx, by;
};
struct RosterRow {
    int type;
    // In points: the ground line, the distance of one moveFoward(), and the rise in the first
    // frame of a jump.
    int baseY, step, jumpPower;
    // `head` stands for the part that strikes in a heading. For fighter 9 that is the tail, which
    // is why its position is -33, below the body's pivot.
    BoxedPart body, head, arm, leg;
    // Frame names of the children from first to last, without the "fighter0N_" prefix.
    const char* drawingOrder;
};

// (anchor pixel, position, box size, box origin) of the body, heading, punch and kick parts.
const RosterRow kRoster[] = {
    {0,
     340,
     6,
     15,
     {22, 36, 0, 0, 44, 75, 0, 0},
     {37, 37, 0, 62, 72, 72, 1, 1},
     {46, 74, -11, 23, 22, 27, 13, 0},
     {10, 80, 10, -25, 22, 37, 22, 0},
     "arm_l leg_l body head leg_r arm_r"},
    {1,
     322,
     5,
     12,
     {30, 43, 0, 0, 56, 81, 2, 3},
     {33, 34, 0, 67, 66, 86, 0, 0},
     {43, 66, -12, 22, 20, 24, 1, 0},
     {10, 63, 10, -24, 22, 20, 19, 0},
     "arm_l leg_l body head leg_r arm_r"},
    {2,
     332,
     7,
     14,
     {25, 42, 0, 0, 51, 87, 0, 0},
     {35, 36, -1, 65, 70, 72, 0, 0},
     {58, 59, -19, 14, 38, 39, 0, 0},
     {14, 62, 10, -37, 23, 22, 28, 0},
     "arm_l leg_l body head leg_r arm_r"},
    {3,
     318,
     4,
     12,
     {45, 51, 0, 0, 89, 119, 0, 0},
     {23, 28, -2, 90, 51, 54, 0, 0},
     {44, 10, -19, 30, 24, 22, 20, 104},
     {10, 44, 21, -32, 21, 18, 36, 0},
     "arm_l leg_l body head leg_r arm_r"},
    {4,
     360,
     5,
     16,
     {40, 47, 0, 0, 65, 93, 7, 0},
     {27, 26, 1, 67, 43, 49, 6, 0},
     {41, 88, -27, 23, 19, 21, 10, 2},
     {17, 85, 12, -37, 20, 22, 20, 0},
     "arm_l leg_l body head leg_r arm_r"},
    {5,
     316,
     7,
     13,
     {32, 42, 0, 0, 66, 90, 0, 0},
     {72, 35, 0, 72, 99, 73, 27, 0},
     {20, 20, -53, 45, 39, 40, 0, 0},
     {16, 16, 14, -61, 32, 32, 0, 0},
     "arm_l leg_l_1 leg_l_0 body head leg_r arm_r_0 arm_r_1 arm_r_2"},
    {6,
     340,
     4,
     15,
     {76, 46, 0, 0, 56, 119, 89, 0},
     {29, 29, 40, 92, 59, 59, 0, 0},
     {38, 94, 27, 49, 39, 40, 24, 0},
     {10, 72, 55, -30, 20, 36, 16, 0},
     "arm_l leg_l_0 leg_l_1 body head leg_r_0 leg_r_1 arm_r"},
    {7,
     315,
     7,
     17,
     {39, 40, 0, 0, 78, 80, 0, 0},
     {19, 21, 4, 58, 40, 44, 0, 0},
     {61, 13, -23, 16, 24, 23, 0, 28},
     {10, 47, 15, -28, 25, 23, 41, 0},
     "arm_l leg_l body head leg_r arm_r"},
    {8,
     365,
     3,
     11,
     {51, 63, 0, 0, 106, 135, 0, 0},
     {42, 31, -4, 97, 90, 81, 0, 0},
     {66, 10, -17, 28, 36, 26, 40, 135},
     {10, 87, 32, -48, 32, 23, 37, 0},
     "arm_l leg_l leg_r body head arm_r"},
    {9,
     335,
     8,
     17,
     {38, 51, 0, 0, 63, 99, 6, 0},
     {84, 10, -7, -33, 45, 81, 5, 136},
     {34, 61, -22, 31, 39, 26, 34, 0},
     {11, 59, 14, -40, 20, 39, 47, 0},
     "tail arm_l leg_l body head leg_r arm_r"},
};

// The world rectangle a part's box covers with the fighter at (x, y), mirrored for direction -1.
eng::Rect expectedBox(const BoxedPart& p, float x, float y, int direction) {
    // Fighter 0's arm: -11 - 46 + 13 = -44. At x 480 facing right, the box 22 wide runs from 436
    // to 458.
    const float left = p.x - p.ax + p.bx; // box's left edge relative to the fighter, unmirrored
    const float bottom = y + p.y - p.ay + p.by;
    if (direction == 1) return eng::Rect(x + left, bottom, p.w, p.h);
    // Mirrored, the old left edge becomes the right one, so the width comes off again: for the
    // same arm 480 + 44 - 22 = 502, and the box runs to 524.
    return eng::Rect(x - left - p.w, bottom, p.w, p.h);
}

// Compares side by side with a small tolerance, since the boxes pass through float transforms.
void expectRect(const eng::Rect& got, const eng::Rect& want, const std::string& what) {
    EXPECT_NEAR(got.origin.x, want.origin.x, 0.01) << what;
    EXPECT_NEAR(got.origin.y, want.origin.y, 0.01) << what;
    EXPECT_NEAR(got.size.width, want.size.width, 0.01) << what;
    EXPECT_NEAR(got.size.height, want.size.height, 0.01) << what;
}

TEST_F(FighterTest, RosterBodiesAreAssembledWithTheirPivotsAndHitBoxes) {
    for (const RosterRow& row : kRoster) {
        for (int direction : {1, -1}) {
            const std::string what = "fighter " + std::to_string(row.type) + " direction " + std::to_string(direction);
            FighterBase* f = put(row.type, direction, 480);
            ASSERT_TRUE(f) << what;
            EXPECT_EQ(f->getBasePosY(), row.baseY) << what;
            // A fighter faces left by turning 180 degrees about the vertical axis, so its boxes
            // mirror around its x position.
            EXPECT_EQ(f->getRotationY(), direction == -1 ? 180 : 0) << what;
            const float y = static_cast<float>(row.baseY);
            expectRect(f->getCollisionBody(), expectedBox(row.body, 480, y, direction), what + " body");
            expectRect(f->getCollisionHead(), expectedBox(row.head, 480, y, direction), what + " head slot");
            expectRect(f->getCollisionArm(), expectedBox(row.arm, 480, y, direction), what + " arm");
            expectRect(f->getCollisionLeg(), expectedBox(row.leg, 480, y, direction), what + " leg");
            EXPECT_FALSE(f->isCollisionPunch() || f->isCollisionKick() || f->isCollisionHeading()) << what;

            std::string order;
            // Works because roster types are single digits, 0 to 9.
            const std::string prefix = "fighter0" + std::to_string(row.type) + "_";
            for (eng::Node* n : f->getChildren()) {
                auto* p = dynamic_cast<FighterParts*>(n);
                ASSERT_TRUE(p) << what;
                std::string name = p->getFrameName();
                // Checked before substr, so the cut below removes the prefix and nothing else.
                ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << what << ": " << name;
                order += (order.empty() ? "" : " ") + name.substr(prefix.size());
            }
            EXPECT_EQ(order, row.drawingOrder) << what;

            // One step forward and one frame of a jump.
            const float x0 = f->getPositionX();
            f->moveFoward();
            EXPECT_EQ(f->getPositionX(), x0 + row.step * direction) << what;
            f->jump();
            f->process();
            // The first process() gives the full jump power, with gravity taken off from the next
            // frame on: fighter 0 goes from 340 to 355.
            EXPECT_EQ(f->getPositionY(), y + row.jumpPower) << what;
            f->removeFromParent();
        }
    }
}

// Indexes -1 and 10 lie just outside the roster at both ends. The values read from fighter 9 are
// those of a fighter on which setting() has not been called: 10 hit points, facing right.
TEST_F(FighterTest, CreateKnowsOnlyTheTenRosterIndexes) {
    EXPECT_EQ(Fighter2::create(-1), nullptr);
    EXPECT_EQ(Fighter2::create(10), nullptr);
    FighterBase* f = Fighter2::create(9);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getHP(), 10.0);
    EXPECT_EQ(f->getHPMax(), 10.0);
    EXPECT_EQ(f->getAttackNum(), 0u);
    EXPECT_EQ(f->getDirection(), 1);
}

// --- attacks

enum Kind { P = 1, K = 2, H = 3 };

// Any kind other than P and K is taken as a heading, here and in isLive().
void startAttack(FighterBase* f, int kind) {
    if (kind == P) f->punch();
    else if (kind == K) f->kick();
    else f->heading();
}

bool isLive(const FighterBase* f, int kind) {
    return kind == P ? f->isCollisionPunch() : kind == K ? f->isCollisionKick() : f->isCollisionHeading();
}

// When each attack's part is live and when the attack is over, in seconds from its start.
struct AttackTiming {
    int type, kind;
    // Punches and kicks go live partway through and stay live until they end. Headings are live
    // from the start and, apart from fighter 9's, stop being live before the motion is over.
    float liveFrom, liveTo, end;
    // Fighter 9's heading is a swing of the tail, so it is the one heading in the table that
    // expects the swing sound.
    bool swingSound; // else the heading sound
};

const AttackTiming kTimings[] = {
    {0, P, 0.12f, 0.30f, 0.30f, true}, {0, K, 0.18f, 0.45f, 0.45f, true}, {0, H, 0, 0.3f, 0.6f, false},
    {1, P, 0.11f, 0.27f, 0.27f, true}, {1, K, 0.17f, 0.41f, 0.41f, true}, {1, H, 0, 0.4f, 0.9f, false},
    {2, P, 0.2f, 0.5f, 0.5f, true},    {2, K, 0.12f, 0.32f, 0.32f, true}, {2, H, 0, 0.34f, 0.84f, false},
    {3, P, 0.22f, 0.53f, 0.53f, true}, {3, K, 0.1f, 0.26f, 0.26f, true},  {3, H, 0, 0.4f, 0.8f, false},
    {4, P, 0.15f, 0.37f, 0.37f, true}, {4, K, 0.24f, 0.6f, 0.6f, true},   {4, H, 0, 0.3f, 1.0f, false},
    {5, P, 0.2f, 0.4f, 0.4f, true},    {5, K, 0.15f, 0.3f, 0.3f, true},   {5, H, 0, 0.35f, 0.75f, false},
    {6, P, 0.2f, 0.48f, 0.48f, true},  {6, K, 0.12f, 0.32f, 0.32f, true}, {6, H, 0, 0.3f, 0.6f, false},
    {7, P, 0.2f, 0.4f, 0.4f, true},    {7, K, 0.14f, 0.32f, 0.32f, true}, {7, H, 0, 0.3f, 0.6f, false},
    {8, P, 0.18f, 0.42f, 0.42f, true}, {8, K, 0.16f, 0.38f, 0.38f, true}, {8, H, 0, 0.3f, 0.8f, false},
    {9, P, 0.12f, 0.26f, 0.26f, true}, {9, K, 0.1f, 0.22f, 0.22f, true},  {9, H, 0, 0.4f, 0.4f, true},
};

TEST_F(FighterTest, EveryAttackIsLiveInItsWindowAndReturnsTheBodyToRest) {
    for (const AttackTiming& a : kTimings) {
        const std::string what = "fighter " + std::to_string(a.type) + " attack " + std::to_string(a.kind);
        // Odd types face left and even ones right, so the table covers both directions without
        // doubling the runs.
        FighterBase* f = put(a.type, a.type % 2 ? -1 : 1, 480);
        struct Rest {
            FighterParts* part;
            eng::Vec2 position;
        };
        std::vector<Rest> rest;
        // Taken before the attack starts; the parts must be back at these positions when it is
        // over.
        for (eng::Node* n : f->getChildren()) rest.push_back({static_cast<FighterParts*>(n), n->getPosition()});
        sounds();

        startAttack(f, a.kind);
        EXPECT_EQ(sounds(), std::vector<std::string>{a.swingSound ? kSwing : kHeadingSound}) << what;
        EXPECT_EQ(f->getAttackNum(), 1u) << what;
        float firstLive = -1, lastLive = -1, finished = -1;
        // A heading is live as soon as it starts, so time 0 is sampled before the first step.
        if (isLive(f, a.kind)) firstLive = lastLive = 0;
        // Gives up after 1.5 s, longer than the slowest attack in the table (1.0 s). `finished`
        // then stays -1 and the check on the end time fails.
        for (int i = 1; i <= frames(1.5f) && finished < 0; ++i) {
            step();
            const float t = i * kFrame;
            if (isLive(f, a.kind)) {
                if (firstLive < 0) firstLive = t;
                lastLive = t;
            }
            if (!f->isPunch() && !f->isKick() && !f->isHeading()) finished = t;
        }
        // The state is seen once per frame: a part due at 0.12 s, or 7.2 frames, is first seen
        // live at frame 8, 0.133 s. Two and a half frames, about 0.042 s, leave room for that.
        const float tolerance = 2.5f * kFrame;
        EXPECT_NEAR(firstLive, a.liveFrom, tolerance) << what;
        EXPECT_NEAR(lastLive, a.liveTo, tolerance) << what;
        EXPECT_NEAR(finished, a.end, tolerance) << what;

        for (const Rest& r : rest) {
            const std::string part = what + " " + r.part->getFrameName();
            EXPECT_NEAR(r.part->getPositionX(), r.position.x, 0.01) << part;
            EXPECT_NEAR(r.part->getPositionY(), r.position.y, 0.01) << part;
            EXPECT_FLOAT_EQ(r.part->getScaleX(), 1) << part;
            EXPECT_FLOAT_EQ(r.part->getScaleY(), 1) << part;
            // Whole turns count as rest, so a part that ends at 360 or -720 degrees passes.
            EXPECT_EQ(std::fmod(r.part->getRotation(), 360.0f), 0) << part << " at " << r.part->getRotation();
            EXPECT_FALSE(r.part->isCollision()) << part;
        }
        f->removeFromParent();
    }
}

TEST_F(FighterTest, AnAttackInProgressRefusesNewOnesAndTheyAreNotCounted) {
    FighterBase* f = put(0, 1, 300);
    // The first attack wins: the punch, the heading and the announced punch that follow are all
    // dropped, and the count stays at 1.
    f->kick();
    f->punch();
    f->heading();
    f->punchWithMotion();
    EXPECT_TRUE(f->isKick());
    EXPECT_FALSE(f->isMotionPunch());
    EXPECT_EQ(f->getAttackNum(), 1u);
    // Fighter 0's kick lasts 0.45 s; the extra frame lets its end take effect.
    step(frames(0.45f) + 1);
    EXPECT_FALSE(f->isKick());
    f->punch();
    EXPECT_TRUE(f->isPunch());
    EXPECT_EQ(f->getAttackNum(), 2u);
    // Called in the middle of the punch, so it has to clear the attack, its live part and the
    // count together.
    f->reset();
    EXPECT_FALSE(f->isPunch());
    EXPECT_EQ(f->getAttackNum(), 0u);
    EXPECT_FALSE(f->isCollisionPunch());
}

// Tints are read at frame times and may be slightly short of their target, hence 8 of 255 per
// channel.
void expectColour(const eng::Color3B& got, const eng::Color3B& want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 8) << what;
    EXPECT_NEAR(got.g, want.g, 8) << what;
    EXPECT_NEAR(got.b, want.b, 8) << what;
}

TEST_F(FighterTest, AMotionFlashesItsColourThenFiresTheAttackOnce) {
    struct Case {
        int kind;
        // The time the colour is held after the three flashes; 0 goes straight on to the attack.
        float wait;
        const char* frame;
        eng::Color3B colour;
    };
    const Case cases[] = {
        {P, 0, "fighter00_arm_r", eng::Color3B(0, 0, 255)},
        {K, 0.3f, "fighter00_leg_l", eng::Color3B(255, 0, 0)},
        {H, 1.0f, "fighter00_head", eng::Color3B(0, 255, 0)},
    };
    for (const Case& c : cases) {
        const std::string what = "attack " + std::to_string(c.kind);
        FighterBase* f = put(0, -1, 660, 1000, 100, 80, 50, c.wait);
        FighterParts* flashing = part(f, c.frame);
        ASSERT_TRUE(flashing);
        if (c.kind == P) f->punchWithMotion();
        else if (c.kind == K) f->kickWithMotion();
        else f->headingWithMotion();
        const bool motion = c.kind == P ? f->isMotionPunch() : c.kind == K ? f->isMotionKick() : f->isMotionHeading();
        EXPECT_TRUE(motion) << what;
        f->punch(); // refused: the announcement counts as an attack in progress
        EXPECT_EQ(f->getAttackNum(), 0u) << what;

        // Three flashes: the colour at 0.1, 0.3 and 0.5 s, white in between.
        step(frames(0.1f));
        expectColour(flashing->getColor(), c.colour, what + " first flash");
        step(frames(0.1f));
        expectColour(flashing->getColor(), eng::Color3B(255, 255, 255), what + " between flashes");
        step(frames(0.1f));
        expectColour(flashing->getColor(), c.colour, what + " second flash");
        // 6 + 6 + 6 + 11 = 29 frames so far, one short of the 0.5 s the flashes take, so the
        // attack must not have started yet.
        step(frames(0.2f) - 1);
        EXPECT_EQ(f->getAttackNum(), 0u) << what;
        // Held for the motion wait, then the attack.
        if (c.wait > 0) {
            // Still one frame short: with a wait of 0.3 s this is frame 47 of 48.
            step(frames(c.wait));
            expectColour(flashing->getColor(), c.colour, what + " held");
            EXPECT_EQ(f->getAttackNum(), 0u) << what;
        }
        // The first frame reaches the due time and the second goes past it.
        step(2);
        EXPECT_EQ(f->getAttackNum(), 1u) << what;
        EXPECT_EQ(flashing->getColor(), eng::Color3B(255, 255, 255)) << what;
        EXPECT_FALSE(f->isMotionPunch() || f->isMotionKick() || f->isMotionHeading()) << what;
        EXPECT_TRUE(c.kind == P ? f->isPunch() : c.kind == K ? f->isKick() : f->isHeading()) << what;
        // Long enough for the attack to end and for a second one to show up if the announcement
        // fired again.
        step(frames(1.0f));
        EXPECT_EQ(f->getAttackNum(), 1u) << what;
        f->removeFromParent();
    }
}

TEST_F(FighterTest, FighterWithTailFlashesTheTailForItsHeading) {
    FighterBase* f = put(9, -1, 660, 1000, 100, 80, 50, 0.5f);
    FighterParts* tail = part(f, "fighter09_tail");
    FighterParts* head = part(f, "fighter09_head");
    ASSERT_TRUE(tail && head);
    f->headingWithMotion();
    step(frames(0.1f));
    EXPECT_EQ(tail->getColor(), eng::Color3B(0, 255, 0));
    EXPECT_EQ(head->getColor(), eng::Color3B(255, 255, 255));
    sounds();
    // With the 0.1 s above this makes 0.5 s of flashes, 0.5 s of holding, and one frame more.
    step(frames(0.9f) + 1);
    EXPECT_TRUE(f->isHeading());
    EXPECT_EQ(sounds(), std::vector<std::string>{kSwing});
    // The tail takes over the whole role of the head: it turns and carries the live box while the
    // head stays still.
    EXPECT_TRUE(tail->getRotation() != 0 && tail->isCollision());
    EXPECT_EQ(head->getRotation(), 0);
}

// --- hits

// The player's answer to a rival announcing a kick: the same attack is a counter, another one
// a normal hit that leaves the announced kick to fire.
TEST_F(FighterTest, AnsweringAnAnnouncedKickWithAKickIsACounter) {
    for (int answer : {K, P}) {
        const std::string what = answer == K ? "kick answer" : "punch answer";
        RecordingOwner owner;
        FighterBase* player = put(0, 1, 300, 1000, 100, 80, 50, 0, &owner);
        // Standing 90 apart puts the rival within reach of both answers. Its wait of 1 s makes the
        // announcement last 1.5 s, so the player's attack lands well before the announced kick is
        // due.
        FighterBase* rival = put(0, -1, 390, 1000, 100, 80, 50, 1.0f, &owner);
        FighterParts* rivalLeg = part(rival, "fighter00_leg_l");
        rival->kickWithMotion();
        step(6);
        ASSERT_TRUE(rival->isMotionKick()) << what;
        startAttack(player, answer);
        sounds();

        int hits = 0;
        eng::Rect attackBox;
        for (int i = 0; i < frames(0.6f); ++i) {
            step();
            // Read before the hit test in each frame, so on a hit it holds the box at contact. Its
            // centre is where the effect must appear.
            attackBox = answer == K ? player->getCollisionLeg() : player->getCollisionArm();
            if (player->collisionFighter(rival)) {
                ++hits;
                break;
            }
        }
        ASSERT_EQ(hits, 1) << what;
        // The hit itself turns the striking part off, so the rest of the swing cannot hit again.
        EXPECT_FALSE(player->isCollisionKick() || player->isCollisionPunch()) << what << ": one swing, one hit";
        const eng::Vec2 centre(attackBox.midX(), attackBox.midY());
        if (answer == K) {
            // A counter deals double: 1000 - 2 * 80 = 840.
            EXPECT_EQ(rival->getHP(), 1000 - 2 * 80) << what;
            EXPECT_EQ(owner.bigShake2p, 1) << what;
            EXPECT_EQ(owner.shake2p, 0) << what;
            ASSERT_EQ(owner.bigHits.size(), 1u) << what;
            EXPECT_TRUE(owner.hits.empty()) << what;
            EXPECT_FLOAT_EQ(owner.bigHits[0].x, centre.x) << what;
            EXPECT_FLOAT_EQ(owner.bigHits[0].y, centre.y) << what;
            EXPECT_EQ(sounds(), std::vector<std::string>{kCounterSound}) << what;
            // The flash is over at once and no kick follows.
            EXPECT_FALSE(rival->isMotionKick() || rival->isKick()) << what;
            EXPECT_EQ(rivalLeg->getColor(), eng::Color3B(255, 255, 255)) << what;
            step(frames(0.1f));
            EXPECT_NEAR(rival->getPositionX(), 390 + 150, 0.01) << what << ": knocked back 150";
            // Runs past the 1.5 s of the announcement, so a kick that had not been cancelled would
            // have been counted by now.
            step(frames(2));
            EXPECT_EQ(rival->getAttackNum(), 0u) << what;
            EXPECT_EQ(rivalLeg->getRotation(), 0) << what;
        } else {
            EXPECT_EQ(rival->getHP(), 1000 - 100) << what;
            EXPECT_EQ(owner.shake2p, 1) << what;
            EXPECT_EQ(owner.bigShake2p, 0) << what;
            ASSERT_EQ(owner.hits.size(), 1u) << what;
            EXPECT_TRUE(owner.bigHits.empty()) << what;
            EXPECT_FLOAT_EQ(owner.hits[0].x, centre.x) << what;
            EXPECT_EQ(sounds(), std::vector<std::string>{kBreak}) << what;
            EXPECT_TRUE(rival->isMotionKick()) << what;
            step(frames(0.15f));
            EXPECT_NEAR(rival->getPositionX(), 390 + 30, 0.01) << what << ": knocked back 30";
            // The normal hit does not restart the announcement, so it runs out within this time
            // and the kick fires once.
            step(frames(1.5f));
            EXPECT_EQ(rival->getAttackNum(), 1u) << what << ": the announced kick fired";
        }
        EXPECT_EQ(owner.shake1p + owner.bigShake1p, 0) << what;
        // Both fighters were given a pointer to this round's owner, so they leave the stage before
        // it goes out of scope.
        player->removeFromParent();
        rival->removeFromParent();
    }

    // Only the announcement counts: a kick already under way takes a normal hit from a kick.
    RecordingOwner owner;
    FighterBase* player = put(0, 1, 300, 1000, 100, 80, 50, 0, &owner);
    FighterBase* rival = put(0, -1, 390, 1000, 100, 80, 50, 1.0f, &owner);
    // Started directly, without an announcement, so isMotionKick() has no part in it and the
    // player's kick counts as an ordinary hit of 80.
    rival->kick();
    player->kick();
    bool hit = false;
    // Stops at the first hit, because `hit` is overwritten in each round and a later miss would
    // erase it.
    for (int i = 0; i < frames(0.6f) && !hit; ++i) {
        step();
        hit = player->collisionFighter(rival);
    }
    EXPECT_TRUE(hit);
    EXPECT_EQ(rival->getHP(), 1000 - 80);
    EXPECT_EQ(owner.shake2p, 1);
    EXPECT_EQ(owner.bigShake2p, 0);
}

TEST_F(FighterTest, AGuardHalvesNormalHitsForTheFrameOfItsStepBack) {
    struct Case {
        const char* what;
        bool guard, processAfterGuard, counter;
        double hpAfter;
        const char* sound;
        int shakes, bigShakes;
    };
    const Case cases[] = {
        {"unguarded", false, false, false, 900, kBreak, 1, 0},
        {"guarded", true, false, false, 950, kChip, 0, 0},
        {"guard dropped by the frame step", true, true, false, 900, kBreak, 1, 0},
        {"counter through a guard", true, false, true, 900, kCounterSound, 0, 1},
    };
    for (const Case& c : cases) {
        RecordingOwner owner;
        FighterBase* rival = put(0, -1, 600, 1000, 100, 80, 50, 1.0f, &owner);
        if (c.counter) rival->kickWithMotion();
        // Stepping back is what raises the guard, and the next process() drops it.
        if (c.guard) rival->moveBack();
        EXPECT_EQ(rival->isGuarding(), c.guard) << c.what;
        if (c.processAfterGuard) rival->process();
        sounds();
        // damageCounter(100) takes 100, not 200: the doubling seen in a full counter has been
        // applied before this call. A guard does not lower it either.
        if (c.counter) rival->damageCounter(100);
        else rival->damage(100);
        // A guarded 100 costs 50, so 950 remain.
        EXPECT_EQ(rival->getHP(), c.hpAfter) << c.what;
        EXPECT_EQ(sounds(), std::vector<std::string>{c.sound}) << c.what;
        EXPECT_EQ(owner.shake2p, c.shakes) << c.what;
        EXPECT_EQ(owner.bigShake2p, c.bigShakes) << c.what;
        EXPECT_EQ(owner.shake1p + owner.bigShake1p, 0) << c.what;
        // Clears the guard in all four cases, whether or not the hit was blocked.
        rival->process();
        EXPECT_FALSE(rival->isGuarding()) << c.what;
        rival->removeFromParent();
    }

    // A guard holds against the wall even though the step back is blocked.
    FighterBase* player = put(0, 1, 50);
    player->moveBack();
    EXPECT_EQ(player->getPositionX(), 50);
    // Half of 10 is taken, which shows the guard was up although the fighter could not move.
    player->damage(10);
    EXPECT_EQ(player->getHP(), 995);
}

TEST_F(FighterTest, KnockBackStopsAtTheWall) {
    struct Case {
        int direction;
        float from;
        bool counter;
        // A hit pushes back 30 and a counter 150, cut at the limit: the player at 60 would land on
        // 30 but stops at 50, and the rival at 850 would reach 1000 but stops at 910.
        float to;
    };
    // The player stands in [50, 810], the rival in [150, 910].
    const Case cases[] = {
        {1, 60, false, 50},  {1, 300, false, 270}, {-1, 900, false, 910}, {-1, 600, false, 630},
        {1, 300, true, 150}, {1, 120, true, 50},   {-1, 660, true, 810},  {-1, 850, true, 910},
    };
    for (const Case& c : cases) {
        const std::string what = "direction " + std::to_string(c.direction) + " from " + std::to_string(c.from) +
                                 (c.counter ? " counter" : " hit");
        FighterBase* f = put(0, c.direction, c.from);
        if (c.counter) f->damageCounter(10);
        else f->damage(10);
        // Three frames in, the fighter is still in the air, so a push that merely slides along the
        // ground would fail here.
        step(3);
        EXPECT_GT(f->getPositionY(), f->getBasePosY()) << what << ": hops";
        // Nine frames in all, 0.15 s, by which time both kinds of push have ended back on the
        // ground line.
        step(frames(0.1f));
        EXPECT_NEAR(f->getPositionX(), c.to, 0.01) << what;
        EXPECT_NEAR(f->getPositionY(), f->getBasePosY(), 0.01) << what;
        f->removeFromParent();
    }
}

TEST_F(FighterTest, AHitThatEmptiesTheGaugeKnocksOutWithoutKnockBack) {
    struct Case {
        int direction;
        double hp, hit;
        bool counter;
        // nullptr marks the case in which the fighter stays up.
        const char* sound;
    };
    const Case cases[] = {
        {1, 100, 100, false, kFinish},
        {-1, 100, 100, false, kKnockOut},
        {-1, 100, 250, true, kKnockOut},
        {1, 100, 99.5, false, nullptr}, // left with half a point: still standing
    };
    for (const Case& c : cases) {
        const std::string what = "direction " + std::to_string(c.direction) + " hit " + std::to_string(c.hit);
        FighterBase* f = put(0, c.direction, 480, c.hp);
        sounds();
        if (c.counter) f->damageCounter(c.hit);
        else f->damage(c.hit);
        if (!c.sound) {
            EXPECT_FALSE(f->isKnockOut()) << what;
            EXPECT_DOUBLE_EQ(f->getHP(), 0.5) << what;
            f->removeFromParent();
            continue;
        }
        EXPECT_TRUE(f->isKnockOut()) << what;
        // Hit points stop at 0: the hit of 250 on 100 does not leave -150.
        EXPECT_EQ(f->getHP(), 0) << what;
        EXPECT_EQ(sounds(), std::vector<std::string>{c.sound}) << what;
        // The flight takes 0.5 s, with a frame more to finish.
        step(frames(0.5f) + 1);
        // Flies up and backwards, spinning twice.
        EXPECT_NEAR(f->getPositionX(), 480 - 550 * c.direction, 0.01) << what;
        EXPECT_NEAR(f->getPositionY(), f->getBasePosY() + 550, 0.01) << what;
        EXPECT_NEAR(f->getRotation(), -720 * c.direction, 0.01) << what;
        f->removeFromParent();
    }
}

TEST_F(FighterTest, BothFightersCanBeKnockedOutInTheSameFrame) {
    // One hit point and powers of 1, so a single punch is enough on either side.
    FighterBase* player = put(0, 1, 300, 1, 1, 1, 1, 0);
    FighterBase* rival = put(0, -1, 390, 1, 1, 1, 1, 0);
    player->punch();
    rival->punch();
    sounds();
    int frame = 0;
    bool playerHit = false, rivalHit = false;
    for (; frame < frames(0.5f) && !playerHit && !rivalHit; ++frame) {
        step();
        // Both sides are tried before the loop looks at the results, so the rival strikes back
        // although the player's punch has just knocked it out.
        playerHit = player->collisionFighter(rival);
        rivalHit = rival->collisionFighter(player);
    }
    EXPECT_TRUE(playerHit && rivalHit) << "frame " << frame;
    EXPECT_TRUE(player->isKnockOut());
    EXPECT_TRUE(rival->isKnockOut());
    std::vector<std::string> played = sounds();
    // The order follows the calls above: the rival falls first, then the player.
    EXPECT_EQ(played, (std::vector<std::string>{kKnockOut, kFinish}));
    step(frames(0.5f) + 1);
    EXPECT_NEAR(player->getPositionY(), player->getBasePosY() + 550, 0.01);
    EXPECT_NEAR(rival->getPositionY(), rival->getBasePosY() + 550, 0.01);
}

TEST_F(FighterTest, PowerIsTruncatedAndBelowOneNeverHits) {
    struct Case {
        double power;
        double damage; // 0: no hit
    };
    // The fraction is cut off, not rounded: 2.7 takes 2, and 0.9 becomes 0, which is no hit at
    // all.
    for (const Case& c : {Case{0.9, 0}, Case{1.0, 1}, Case{2.7, 2}}) {
        const std::string what = "power " + std::to_string(c.power);
        FighterBase* player = put(0, 1, 300, 1000, c.power, 80, 50);
        FighterBase* rival = put(0, -1, 390, 1000);
        player->punch();
        int contacts = 0, hits = 0;
        for (int i = 0; i < frames(0.4f); ++i) {
            step();
            // Both values are read before collisionFighter(), which turns the part off on contact.
            const bool live = player->isCollisionPunch();
            const bool touching = player->getCollisionArm().intersects(rival->getCollisionBody());
            if (player->collisionFighter(rival)) ++hits;
            if (live && touching) {
                ++contacts;
                EXPECT_FALSE(player->isCollisionPunch()) << what << ": the swing is spent on contact";
            }
        }
        // Even the punch of power 0.9 is used up by touching; it does not get a second try on the
        // next frame.
        EXPECT_EQ(contacts, 1) << what;
        EXPECT_EQ(hits, c.damage > 0 ? 1 : 0) << what;
        EXPECT_EQ(rival->getHP(), 1000 - c.damage) << what;
        player->removeFromParent();
        rival->removeFromParent();
    }
}

TEST_F(FighterTest, OnlyTheFirstLivePartIsTried) {
    FighterBase* player = put(0, 1, 300);
    FighterBase* rival = put(0, -1, 340);
    rival->crouchDown(); // its body now meets the player's resting foot, not the resting fist
    FighterParts* leg = part(player, "fighter00_leg_l");
    FighterParts* arm = part(player, "fighter00_arm_r");
    // These two checks make sure the scene is as needed: the foot touches and the fist does not.
    ASSERT_TRUE(player->getCollisionLeg().intersects(rival->getCollisionBody()));
    ASSERT_FALSE(player->getCollisionArm().intersects(rival->getCollisionBody()));

    // Enabled by hand, since one fighter cannot punch and kick at once.
    arm->collisionEnable();
    leg->collisionEnable();
    EXPECT_FALSE(player->collisionFighter(rival)) << "the fist goes first and misses";
    // Still live because the call ended with the fist's miss and did not go on to the leg.
    EXPECT_TRUE(leg->isCollision());
    arm->collisionDisable();
    EXPECT_TRUE(player->collisionFighter(rival));
    EXPECT_EQ(rival->getHP(), 1000 - 80);
    // Without an opponent the answer is a plain no.
    EXPECT_FALSE(player->collisionFighter(nullptr));
}

TEST_F(FighterTest, HeadOfFighter07GrowsFiveTimesWithItsHitBox) {
    FighterBase* f = put(7, 1, 300);
    EXPECT_NEAR(f->getCollisionHead().size.width, 40, 0.01);
    f->heading();
    step(frames(0.15f));
    EXPECT_TRUE(f->isCollisionHeading());
    // 0.3 s is the top of the growth: five times the resting 40 by 44 gives 200 by 220. The way
    // back takes as long, so the box is at its resting size again after 0.6 s.
    step(frames(0.15f));
    const eng::Rect peak = f->getCollisionHead();
    EXPECT_NEAR(peak.size.width, 200, 0.01);
    EXPECT_NEAR(peak.size.height, 220, 0.01);
    step(frames(0.3f) + 1);
    EXPECT_NEAR(f->getCollisionHead().size.width, 40, 0.01);
    EXPECT_NEAR(f->getCollisionHead().size.height, 44, 0.01);
    EXPECT_FALSE(f->isHeading());
}

TEST_F(FighterTest, ArmOfFighter05TelescopesItsFist129Forward) {
    for (int direction : {1, -1}) {
        const std::string what = "direction " + std::to_string(direction);
        FighterBase* f = put(5, direction, 480);
        FighterParts* seg0 = part(f, "fighter05_arm_r_0");
        FighterParts* seg1 = part(f, "fighter05_arm_r_1");
        ASSERT_TRUE(seg0 && seg1);
        // The two arm segments carry no hit box; the fist alone can strike.
        EXPECT_EQ(seg0->getCollisionSprite(), nullptr);
        EXPECT_EQ(seg1->getCollisionSprite(), nullptr);
        const eng::Rect rest = f->getCollisionArm();
        const eng::Vec2 seg0At = seg0->getPosition(), seg1At = seg1->getPosition();
        f->punch();
        // Full stretch, which is also when the punch goes live.
        step(frames(0.2f));
        const eng::Rect out = f->getCollisionArm();
        // Boxes are in world space, so the reach changes sign with the direction. The segment
        // positions below are relative to the fighter and are the same both ways.
        EXPECT_NEAR(out.origin.x - rest.origin.x, 129 * direction, 0.01) << what;
        EXPECT_NEAR(out.origin.y - rest.origin.y, -24, 0.01) << what;
        EXPECT_NEAR(seg1->getPositionX() - seg1At.x, 78, 0.01) << what;
        EXPECT_NEAR(seg1->getPositionY() - seg1At.y, -3, 0.01) << what;
        EXPECT_NEAR(seg0->getPositionX() - seg0At.x, 22, 0.01) << what;
        step(1);
        EXPECT_TRUE(f->isCollisionPunch()) << what << ": live on the way back";
        step(frames(0.2f));
        expectRect(f->getCollisionArm(), rest, what + " back at rest");
        EXPECT_NEAR(seg1->getPositionX(), seg1At.x, 0.01) << what;
        f->removeFromParent();
    }
}

TEST_F(FighterTest, AMissingPartLeavesItsAttackHarmless) {
    // Removed before the fighter is built, so its right arm is left out. TearDown empties the
    // cache and SetUp loads the sheet again, so later tests have the frame.
    eng::SpriteFrameCache::shared().removeSpriteFrameByName("fighter00_arm_r");
    FighterBase* f = put(0, 1, 300);
    ASSERT_TRUE(f);
    // Fighter 0 normally has six parts.
    EXPECT_EQ(f->getChildrenCount(), 5u);
    EXPECT_EQ(f->getCollisionArm().size.width, 0);
    f->punchWithMotion();
    EXPECT_FALSE(f->isMotionPunch() || f->isPunch());
    f->punch();
    EXPECT_FALSE(f->isPunch()) << "an attack without its part is over at once";
    EXPECT_FALSE(f->isCollisionPunch());
    // The missing arm does not affect the other attacks.
    f->kick();
    EXPECT_TRUE(f->isKick());
}

// --- movement and lifecycle

TEST_F(FighterTest, StepsJumpsAndCrouches) {
    FighterBase* player = put(0, 1, 806); // right limit 810, step 6
    player->moveRight();
    EXPECT_EQ(player->getPositionX(), 812) << "the limit is tested before the step";
    player->moveRight();
    EXPECT_EQ(player->getPositionX(), 812);
    // The left limit of 50 works the same way: 52 is still inside, so the step goes through to 46,
    // and the next one is refused.
    player->setPositionX(52);
    player->moveBack();
    EXPECT_EQ(player->getPositionX(), 46);
    player->moveBack();
    EXPECT_EQ(player->getPositionX(), 46);

    FighterBase* rival = put(0, -1, 500);
    // Forward is toward lower x for a fighter facing left.
    rival->moveFoward();
    EXPECT_EQ(rival->getPositionX(), 494);
    rival->moveBack();
    EXPECT_EQ(rival->getPositionX(), 500);
    EXPECT_TRUE(rival->isGuarding());

    // A crouch lowers by 100 and blocks a jump; a jump blocks a crouch.
    const float base = static_cast<float>(rival->getBasePosY());
    rival->crouchDown();
    // The second call must not lower the fighter again, or it would stand at base - 200. Standing
    // up twice below is checked in the same way.
    rival->crouchDown();
    EXPECT_EQ(rival->getPositionY(), base - 100);
    rival->jump();
    EXPECT_FALSE(rival->isJumping());
    rival->crouchUp();
    rival->crouchUp();
    EXPECT_EQ(rival->getPositionY(), base);
    rival->jump();
    rival->crouchDown();
    EXPECT_FALSE(rival->isCrouching());
    float peak = base;
    int airborne = 0;
    // The bound of 100 ends the loop if the fighter does not come down.
    while (rival->isJumping() && airborne < 100) {
        rival->process();
        peak = std::max(peak, rival->getPositionY());
        ++airborne;
    }
    // The sum for frame 32 is 480 - 486.08, or 6.08 below the line, so landing has to put the
    // fighter back on it.
    EXPECT_EQ(rival->getPositionY(), base) << "lands on the ground line";
    EXPECT_EQ(airborne, 32); // 15 points a frame, less 0.98 each frame
    // After n frames the height is 15n - 0.98n(n - 1) / 2, which is highest at n = 16: 240 - 117.6
    // = 122.4.
    EXPECT_NEAR(peak - base, 122.4, 0.1);
}

TEST_F(FighterTest, PauseHoldsEveryPartAndResetStopsAnnouncements) {
    FighterBase* f = put(0, 1, 300);
    FighterParts* arm = part(f, "fighter00_arm_r");
    f->punch();
    step(3);
    const float angle = arm->getRotation();
    f->pause();
    // The engine goes on stepping for a second, far longer than the punch, so a part that was not
    // paused would move or finish.
    step(frames(1.0f));
    EXPECT_EQ(arm->getRotation(), angle);
    EXPECT_TRUE(f->isPunch());
    f->resume();
    // With the three frames before the pause this passes the punch's 0.3 s, so it ends as if time
    // had stood still.
    step(frames(0.3f));
    EXPECT_FALSE(f->isPunch());

    // Fighter07's head box grows with its head, and holds with it.
    FighterBase* g = put(7, 1, 600);
    g->heading();
    step(frames(0.1f));
    g->pause();
    const float width = g->getCollisionHead().size.width;
    step(frames(0.5f));
    EXPECT_EQ(g->getCollisionHead().size.width, width);
    g->resume();
    // 0.1 s before the pause and 0.5 s after it make up the full 0.6 s of this heading.
    step(frames(0.5f) + 1);
    EXPECT_NEAR(g->getCollisionHead().size.width, 40, 0.01);

    f->kickWithMotion();
    step(frames(0.1f));
    // Comes in the middle of the first flash, so the colour has to be put back as well as the
    // announcement dropped.
    f->reset();
    FighterParts* leg = part(f, "fighter00_leg_l");
    EXPECT_EQ(leg->getColor(), eng::Color3B(255, 255, 255));
    EXPECT_FALSE(f->isMotionKick() || f->isKick());
    // The flashes and the default wait of 1 s would have fired the kick at 1.5 s.
    step(frames(2.0f));
    EXPECT_EQ(f->getAttackNum(), 0u);

    f->setOpacity(100);
    // Opacity set on the fighter has to reach each part, since the parts are what is drawn.
    for (eng::Node* n : f->getChildren()) EXPECT_EQ(n->getOpacity(), 100);
}

TEST_F(FighterTest, HitPointsStayWithinTheGauge) {
    // The 50 passed here is also the maximum, so adding 30 to a full gauge changes nothing.
    FighterBase* f = put(0, 1, 300, 50);
    f->addHP(30);
    EXPECT_EQ(f->getHP(), 50);
    f->addHP(-80);
    EXPECT_EQ(f->getHP(), 0);
    // Emptying the gauge through addHP() counts as a knock-out too, without any hit.
    EXPECT_TRUE(f->isKnockOut());
    // Clamps to the limits for a fighter facing right, 50 and 810; values between them come back
    // unchanged.
    EXPECT_EQ(f->validationX(10), 50);
    EXPECT_EQ(f->validationX(900), 810);
    EXPECT_EQ(f->validationX(400), 400);
}
// --- the line-up picture

// Draws the roster in four rows (facing right, facing left, mid-punch, mid-kick), once plain and
// once with the hit boxes outlined, and saves both as PNG for a look. Checks that every
// fighter's body covers its own pivot and that no part is drawn far from the body.
TEST_F(FighterTest, LineUpPicture) {
    // Ten columns of 150 and four rows of 320 make a picture of 1500 by 1280.
    constexpr int kWidth = 1500, kRowHeight = 320, kRows = 4;
    std::vector<FighterBase*> fighters;
    for (int row = 0; row < kRows; ++row)
        for (int type = 0; type < 10; ++type) {
            const float x = 75 + 150.0f * type;
            // y grows upward, so the first row gets the highest value: 320 * 3 + 140 = 1100, down
            // to 140 for the last.
            const float y = kRowHeight * (kRows - 1 - row) + 140.0f;
            FighterBase* f = put(type, row == 1 ? -1 : 1, x);
            // put() placed the fighter on its ground line; this moves it into its row.
            f->setPositionY(y);
            if (row == 2) f->punch();
            if (row == 3) f->kick();
            fighters.push_back(f);
        }
    step(6); // a tenth of a second into the attacks

    // No part is detached: each part's picture overlaps or touches another part's picture.
    for (FighterBase* f : fighters) {
        // Compares each part with its siblings, leaving out itself, since a box would meet itself
        // and hide a gap.
        for (eng::Node* a : f->getChildren()) {
            eng::Rect ra = a->worldBoundingBox();
            bool joined = false;
            for (eng::Node* b : f->getChildren())
                if (a != b && ra.intersects(b->worldBoundingBox())) joined = true;
            EXPECT_TRUE(joined) << static_cast<eng::Sprite*>(a)->getFrameName() << " floats apart";
        }
    }

    const std::string dir = ::testing::TempDir();
    eng::RenderTexture* plain = eng::RenderTexture::create(kWidth, kRowHeight * kRows);
    ASSERT_TRUE(plain);
    // Fills the background first; the stage is then drawn over it by renderNode().
    plain->beginWithClear(0.2f, 0.25f, 0.3f, 1);
    plain->end();
    plain->renderNode(stage_);
    ASSERT_TRUE(plain->saveToFile(dir + "fighters_lineup.png"));
    std::printf("line-up picture: %sfighters_lineup.png\n", dir.c_str());

    const std::string px = plain->uprightPixels();
    const int height = kRowHeight * kRows;
    for (FighterBase* f : fighters) {
        // The pivot of the body is the fighter's position; the body's picture must cover it.
        const int x = static_cast<int>(f->getPositionX()), y = height - 1 - static_cast<int>(f->getPositionY());
        // Four bytes per pixel, with rows counted from the top, so y has been turned over: the
        // fighter at (75, 1100) is in row 179, at byte (179 * 1500 + 75) * 4.
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        // The clear colour as bytes is 51, 64 and 76. The casts matter because a plain char may be
        // signed and would turn values above 127 negative.
        const bool background = std::abs(static_cast<unsigned char>(px[i]) - 51) < 3 &&
                                std::abs(static_cast<unsigned char>(px[i + 1]) - 64) < 3 &&
                                std::abs(static_cast<unsigned char>(px[i + 2]) - 76) < 3;
        EXPECT_FALSE(background) << "nothing drawn at the body pivot of a fighter at " << x << "," << y;
    }

    eng::DrawNode* boxes = eng::DrawNode::create();
    // Added after the plain picture was saved, so the outlines appear in the second one alone. The
    // order of 100 puts them over the fighters.
    stage_->addChild(boxes, 100);
    const eng::Color4F body(0, 1, 0, 1), attack(1, 0.2f, 0.2f, 1);
    for (FighterBase* f : fighters) {
        auto outline = [&](const eng::Rect& r, const eng::Color4F& c) {
            // Takes two opposite corners, not a corner and a size.
            boxes->drawRect(r.origin, eng::Vec2(r.maxX(), r.maxY()), 1, c);
        };
        outline(f->getCollisionBody(), body);
        outline(f->getCollisionHead(), attack);
        outline(f->getCollisionArm(), attack);
        outline(f->getCollisionLeg(), attack);
    }
    eng::RenderTexture* boxed = eng::RenderTexture::create(kWidth, kRowHeight * kRows);
    boxed->beginWithClear(0.2f, 0.25f, 0.3f, 1);
    boxed->end();
    boxed->renderNode(stage_);
    ASSERT_TRUE(boxed->saveToFile(dir + "fighters_lineup_boxes.png"));
}

} // namespace
