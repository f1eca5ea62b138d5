// Timed actions, composites and eases, driven frame by frame through the action manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "action/ActionManager.h"
#include "core/Scheduler.h"
#include "scene/Node.h"

using namespace eng;

namespace {

// As a float this is not exactly a sixtieth, so sums of it drift a little. The tests that count
// frames depend on the actions allowing for that.
constexpr float kFrame = 1 / 60.0f;

// A running root; nodes added to it are running too, so their actions step at once.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counted before the root exists, so that everything a test creates, the root included,
        // has to be gone again when the count is compared.
        live_ = Ref::liveObjects();
        root_ = Node::create();
        // create() hands back an autoreleased node. Without this reference the first drain of the
        // pool inside a test would free the root.
        root_->retain();
        root_->onEnter();
    }

    // The order matters. Actions and scheduled calls go first because they may hold nodes, then
    // the tree and the root's own reference. The pool is drained last before the count, otherwise
    // objects merely waiting in it would look like leaks.
    void TearDown() override {
        ActionManager::shared().removeAllActions();
        Scheduler::shared().unscheduleAll();
        root_->onExit();
        root_->removeAllChildren();
        root_->release();
        AutoreleasePool::shared().drain();
        EXPECT_EQ(Ref::liveObjects(), live_) << "engine objects leaked or freed twice";
    }

    Node* add() {
        Node* n = Node::create();
        root_->addChild(n);
        return n;
    }

    // Drives the action manager alone. The scheduler does not run, so scheduled updates stay still
    // unless a test steps them itself.
    static void step(float dt) { ActionManager::shared().update(dt); }
    static void steps(int n, float dt) {
        for (int i = 0; i < n; ++i) step(dt);
    }

    Node* root_ = nullptr;
    long live_ = 0;
};

// --- interval actions: values at known times, and their clones behave the same

struct ValueCase {
    const char* name;
    std::function<Action*()> make;          // one second long
    std::function<void(Node*)> setup;       // the node's state before the action starts
    std::function<float(const Node*)> read; // the value under test
    // Four equal steps. The last one must land on the end value as well as end the action.
    float at[4];                            // after 0.25, 0.5, 0.75 and 1 s
};

float posX(const Node* n) { return n->getPositionX(); }
float posY(const Node* n) { return n->getPositionY(); }

TEST_F(ActionTest, IntervalActionsAtQuarterTimesAndTheirClones) {
    // The numbers follow start + change x f. Jumps add the lift to that line: one hop with a rise
    // of 40 and a height of 50 gives 10 + 37.5 = 47.5 at a quarter. Jump to goes from 10 to 0 with
    // a height of 20, so 7.5 + 15 = 22.5. Scale by multiplies the start: from 2 by 3 means 6 at
    // the end, and 3, 4, 5 on the way.
    const std::vector<ValueCase> cases = {
        {"move by",
         [] { return MoveBy::create(1, Vec2(100, -40)); },
         [](Node* n) { n->setPosition(10, 10); },
         posX,
         {35, 60, 85, 110}},
        {"move by (y)",
         [] { return MoveBy::create(1, Vec2(100, -40)); },
         [](Node* n) { n->setPosition(10, 10); },
         posY,
         {0, -10, -20, -30}},
        {"move to",
         [] { return MoveTo::create(1, Vec2(100, 0)); },
         [](Node* n) { n->setPosition(20, 0); },
         posX,
         {40, 60, 80, 100}},
        // lift = height x 4 f (1 - f); two hops: f = 0.5 at 0.25 and 0.75
        {"jump by, 2 hops",
         [] { return JumpBy::create(1, Vec2(100, 0), 50, 2); },
         [](Node* n) { n->setPosition(0, 5); },
         posY,
         {55, 5, 55, 5}},
        {"jump by, 1 hop",
         [] { return JumpBy::create(1, Vec2(0, 40), 50, 1); },
         [](Node* n) { n->setPosition(0, 0); },
         posY,
         {47.5f, 70, 67.5f, 40}},
        {"jump to (x)",
         [] { return JumpTo::create(1, Vec2(0, 0), 20, 1); },
         [](Node* n) { n->setPosition(40, 10); },
         posX,
         {30, 20, 10, 0}},
        {"jump to (y)",
         [] { return JumpTo::create(1, Vec2(0, 0), 20, 1); },
         [](Node* n) { n->setPosition(40, 10); },
         posY,
         {22.5f, 25, 17.5f, 0}},
        {"rotate by",
         [] { return RotateBy::create(1, -720); },
         [](Node* n) { n->setRotation(30); },
         [](const Node* n) { return n->getRotation(); },
         {-150, -330, -510, -690}},
        {"rotate by, vertical axis",
         [] { return RotateBy::createAboutVertical(1, 180); },
         [](Node*) {},
         [](const Node* n) { return n->getRotationY(); },
         {45, 90, 135, 180}},
        {"scale to",
         [] { return ScaleTo::create(1, 2); },
         [](Node*) {},
         [](const Node* n) { return n->getScaleY(); },
         {1.25f, 1.5f, 1.75f, 2}},
        {"scale to x/y (y)",
         [] { return ScaleTo::create(1, 2, 0.5f); },
         [](Node*) {},
         [](const Node* n) { return n->getScaleY(); },
         {0.875f, 0.75f, 0.625f, 0.5f}},
        {"scale by",
         [] { return ScaleBy::create(1, 3); },
         [](Node* n) { n->setScale(2); },
         [](const Node* n) { return n->getScaleX(); },
         {3, 4, 5, 6}},
        {"scale by 0",
         [] { return ScaleBy::create(1, 0); },
         [](Node*) {},
         [](const Node* n) { return n->getScaleX(); },
         {0.75f, 0.5f, 0.25f, 0}},
        // channels are truncated: 255 - 127.5 -> 127
        {"tint to (r)",
         [] { return TintTo::create(1, Color3B(0, 100, 255)); },
         [](Node*) {},
         [](const Node* n) { return float(n->getColor().r); },
         {191, 127, 63, 0}},
        {"tint to (g)",
         [] { return TintTo::create(1, Color3B(0, 100, 255)); },
         [](Node*) {},
         [](const Node* n) { return float(n->getColor().g); },
         {216, 177, 138, 100}},
        {"tint by",
         [] { return TintBy::create(1, -100, 0, 0); },
         [](Node*) {},
         [](const Node* n) { return float(n->getColor().r); },
         {230, 205, 180, 155}},
        {"fade to",
         [] { return FadeTo::create(1, 55); },
         [](Node*) {},
         [](const Node* n) { return float(n->getOpacity()); },
         {205, 155, 105, 55}},
        {"fade in starts from transparent",
         [] { return FadeIn::create(1); },
         [](Node* n) { n->setOpacity(200); },
         [](const Node* n) { return float(n->getOpacity()); },
         {63, 127, 191, 255}},
        {"fade out starts from opaque",
         [] { return FadeOut::create(1); },
         [](Node* n) { n->setOpacity(10); },
         [](const Node* n) { return float(n->getOpacity()); },
         {191, 127, 63, 0}},
        {"delay", [] { return DelayTime::create(1); }, [](Node* n) { n->setPosition(7, 0); }, posX, {7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* a = add();
        Node* b = add();
        c.setup(a);
        c.setup(b);
        Action* original = c.make();
        a->runAction(original);
        // The clone is taken when the original has already been given to a node, and still has to
        // run its whole course from its own beginning on another one.
        b->runAction(original->clone());
        for (int i = 0; i < 4; ++i) {
            // Checked before each step, so the action must still be there after 0.75 s. The fourth
            // step then removes it at once, without needing a further one.
            EXPECT_EQ(a->getNumberOfRunningActions(), 1u) << "step " << i;
            step(0.25f);
            EXPECT_NEAR(c.read(a), c.at[i], 1e-3) << "after " << 0.25 * (i + 1) << " s";
            EXPECT_NEAR(c.read(b), c.at[i], 1e-3) << "clone, after " << 0.25 * (i + 1) << " s";
        }
        EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    }
}

// A duration's worth of 1/60 s frames ends an action: float rounding must not cost a frame.
TEST_F(ActionTest, ActionsEndAfterExactlyTheirNumberOfFrames) {
    for (float seconds : {0.1f, 0.5f, 0.8f, 1.0f, 1.5f, 2.0f, 3.0f, 6.0f, 10.0f}) {
        SCOPED_TRACE(seconds);
        // Rounds to the nearest whole frame: 0.8 s gives 48.5, cut to 48. Without the half, a
        // float just below 48 would be cut to 47.
        const int expected = int(seconds * 60 + 0.5f);
        Node* n = add();
        int calledAt = -1, frame = 0;
        // The lambda holds frame and calledAt by reference, so it notes the loop's count at the
        // moment the delay ends. The initial -1 stands for not called yet.
        n->runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([&] { calledAt = frame; })));
        Node* m = add();
        m->runAction(MoveBy::create(seconds, Vec2(60, 0)));
        // Two spare frames let a late call show up as a wrong number, and they also end the loop
        // if the call never comes.
        for (frame = 1; frame <= expected + 2 && calledAt < 0; ++frame) {
            step(kFrame);
            // One frame early the move must still be short of its goal, so the allowance for
            // rounding cannot be as large as a frame.
            if (frame == expected - 1) {
                EXPECT_LT(m->getPositionX(), 60.0f);
            }
            if (frame == expected) {
                EXPECT_FLOAT_EQ(m->getPositionX(), 60.0f);
                EXPECT_EQ(m->getNumberOfRunningActions(), 0u);
            }
        }
        EXPECT_EQ(calledAt, expected);
    }
}

// --- rotate-to

TEST_F(ActionTest, RotateToReducesTheStartAndTurnsByAtMostOneTurnLess) {
    struct Case {
        float from, to;
        float middle, end; // the angle half way and at the end
    };
    const Case cases[] = {
        {0, 90, 45, 90},
        {350, 10, 360, 370}, // short way across 0, continuing upwards
        {10, 350, 0, -10},   // and downwards
        {0, 180, 90, 180},   // half a turn goes the way it is given
        {0, -180, -90, -180},
        {190, 0, 275, 360},  // -190 is the long way: +170 instead
        {360, 180, 90, 180}, // a part left on a whole turn starts again from 0
        {-1440, 90, 45, 90},
        {0, -1800, -720, -1440}, // beyond a turn and a half it still spins (four turns)
        {-1440, -1800, -720, -1440},
        {-1800, -1800, -720, -1440},
        {0, 1080, 360, 720},
        {720, 1080, 360, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        Node* n = add();
        n->setRotation(c.from);
        n->runAction(RotateTo::create(1, c.to));
        step(0.5f);
        EXPECT_NEAR(n->getRotation(), c.middle, 1e-3);
        step(0.5f);
        EXPECT_NEAR(n->getRotation(), c.end, 1e-3);
    }
}

// A head butt turns the head to -1800 together with a move, then moves it back; the next
// head butt must spin again from where the head was left.
TEST_F(ActionTest, PartLeftAfterASpinSpinsAgainOnTheNextRotateTo) {
    Node* head = add();
    auto buttOnce = [&] {
        head->runAction(
            Sequence::create(Spawn::create(MoveTo::create(0.4f, Vec2(300, 0)), RotateTo::create(0.4f, -1800)),
                             MoveTo::create(0.5f, Vec2(0, 0))));
        float travelled = 0, previous = head->getRotation();
        // 60 frames cover the 0.4 s butt and the 0.5 s way back, with 6 frames to spare.
        for (int i = 0; i < 60; ++i) {
            step(kFrame);
            // Seen on screen: angles a whole turn apart look the same.
            float turn = std::remainder(head->getRotation() - previous, 360.0f);
            travelled += std::fabs(turn);
            previous = head->getRotation();
        }
        return travelled;
    };
    EXPECT_NEAR(buttOnce(), 1440, 0.1) << "four turns";
    EXPECT_NEAR(head->getRotation(), -1440, 1e-2);
    EXPECT_NEAR(buttOnce(), 1440, 0.1) << "the second butt starts from fmod(-1440, 360) = 0 and spins again";
    EXPECT_NEAR(head->getRotation(), -1440, 1e-2);
    EXPECT_EQ(head->getPosition(), Vec2(0, 0));
}

TEST_F(ActionTest, TurningAMirroredNodeKeepsItMirrored) {
    Node* n = add();
    n->setContentSize(Size(40, 20));
    // Half a turn about the vertical axis shows the node from behind, which mirrors it.
    n->setRotationY(180);
    n->runAction(
        Sequence::create(RotateTo::create(0.5f, -120), RotateBy::create(0.5f, 400), RotateTo::create(0.5f, 0)));
    // Three actions of half a second make 90 frames. The angle goes to -120, then to 280, then on
    // to 360.
    for (int i = 0; i < 90; ++i) {
        step(kFrame);
        AffineTransform t = n->getNodeToParentTransform();
        // A negative determinant of the 2D part is the mark of a mirrored transform. A plain turn
        // keeps its sign, so it has to stay negative through all three rotations.
        ASSERT_LT(t.a * t.d - t.b * t.c, 0) << "frame " << i << ": the node is no longer mirrored";
        ASSERT_FLOAT_EQ(n->getRotationY(), 180);
    }
    EXPECT_NEAR(n->getRotation(), 360, 1e-3) << "from 280 the short way to 0 is +80";
}

// --- composites

TEST_F(ActionTest, SequenceAndSpawnSplitTheirTime) {
    Node* a = add();
    // 1 + 1 + 2 = 4 s, the longest of the three, which is what sets the 8 half-second steps below.
    a->runAction(
        Sequence::create(MoveBy::create(1, Vec2(100, 0)), DelayTime::create(1), MoveBy::create(2, Vec2(0, 100))));
    Node* b = add();
    b->runAction(Spawn::create(MoveBy::create(1, Vec2(100, 0)), RotateBy::create(2, 90)));
    Node* c = add(); // a sequence inside a spawn inside a sequence
    c->runAction(Sequence::create(
        DelayTime::create(0.5f),
        Spawn::create(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(10, 0))),
                      ScaleTo::create(0.5f, 3))));
    struct Expect {
        float ax, ay, bx, brot, cx, cscale;
    };
    // At 0.5 s the delay of c ends with no time left over, so its spawn has not moved anything
    // yet. At 1.0 s the spawn is half a second in: the first inner move is done (10) and so is the
    // scaling (3), while the second move takes until 1.5 s. The finished parts keep their values
    // in the later rows.
    const Expect at[] = {
        {50, 0, 50, 22.5f, 0, 1},    // 0.5 s
        {100, 0, 100, 45, 10, 3},    // 1.0 s
        {100, 0, 100, 67.5f, 20, 3}, // 1.5 s
        {100, 0, 100, 90, 20, 3},    // 2.0 s: the delay of a is over
        {100, 25, 100, 90, 20, 3},   // 2.5 s
        {100, 50, 100, 90, 20, 3},   {100, 75, 100, 90, 20, 3}, {100, 100, 100, 90, 20, 3},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(::testing::Message() << "after " << 0.5 * (i + 1) << " s");
        step(0.5f);
        EXPECT_NEAR(a->getPositionX(), at[i].ax, 1e-3);
        EXPECT_NEAR(a->getPositionY(), at[i].ay, 1e-3);
        EXPECT_NEAR(b->getPositionX(), at[i].bx, 1e-3);
        EXPECT_NEAR(b->getRotation(), at[i].brot, 1e-3);
        EXPECT_NEAR(c->getPositionX(), at[i].cx, 1e-3);
        EXPECT_NEAR(c->getScaleX(), at[i].cscale, 1e-3);
    }
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(c->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
}

// Instants and zero-length children each run once, in order, however the time is stepped.
TEST_F(ActionTest, SequenceRunsEveryInstantOnceInOrder) {
    // From many small steps to a single one that is far longer than the whole 0.2 s sequence.
    for (float dt : {kFrame, 0.05f, 0.1f, 5.0f}) {
        SCOPED_TRACE(dt);
        std::string log;
        Node* n = add();
        // log is held by reference and the letter by value. The letter must be copied, since the
        // parameter is gone by the time the call runs.
        auto mark = [&log](char c) { return CallFunc::create([&log, c] { log += c; }); };
        // The tint has no length, yet the call after it must already see the red it sets. An 'R'
        // in the log proves that, and a '?' would mean the tint was skipped or applied late.
        n->runAction(Sequence::create(
            mark('a'), DelayTime::create(0.1f), mark('b'), mark('c'), TintTo::create(0, Color3B(255, 0, 0)),
            CallFuncN::create([&log](Node* t) { log += t->getColor() == Color3B(255, 0, 0) ? 'R' : '?'; }),
            DelayTime::create(0), mark('d'), DelayTime::create(0.1f), mark('e'), nullptr));
        step(dt);
        EXPECT_EQ(log.substr(0, 1), "a") << "the first instant runs in the first step";
        // At least a second's worth of steps for the short ones, and two more steps even for 5 s.
        // The spare steps would show an instant that runs again.
        steps(int(1 / dt) + 2, dt);
        EXPECT_EQ(log, "abcRde");
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, SequenceOfOnlyInstantsAndEmptyCompositesFinishInOneStep) {
    Node* n = add();
    int calls = 0;
    // The empty spawn and sequence have no length and must let the sequence go on. Hide followed
    // by the toggle leaves the node visible, which proves that the last child was reached.
    n->runAction(Sequence::create(Hide::create(), CallFunc::create([&] { ++calls; }), Spawn::createWithVector({}),
                                  Sequence::createWithVector({}), ToggleVisibility::create()));
    step(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnRunsInstantsInItsFirstStepAndFinishesShortChildrenEarly) {
    Node* n = add();
    std::vector<float> xWhenDone;
    // The longest child, the 1 s delay, sets the length of the spawn. The move and the inner
    // sequence are both over at half time.
    n->runAction(Spawn::create(Hide::create(), MoveBy::create(0.5f, Vec2(30, 0)), DelayTime::create(1),
                               Sequence::create(DelayTime::create(0.5f), CallFuncN::create([&](Node* t) {
                                                    xWhenDone.push_back(t->getPositionX());
                                                }))));
    step(0.25f);
    EXPECT_FALSE(n->isVisible());
    EXPECT_NEAR(n->getPositionX(), 15, 1e-4);
    step(0.5f);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-4) << "the short move is clamped at its end";
    // The step from 0.25 to 0.75 s passes the end of the move and the call together. The move
    // stands earlier in the list and is stepped first, so the call already reads 30.
    ASSERT_EQ(xWhenDone.size(), 1u);
    EXPECT_NEAR(xWhenDone[0], 30, 1e-4);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    step(0.25f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // Still one entry after the last step: the inner sequence is not run again while the spawn
    // waits for its longest child.
    EXPECT_EQ(xWhenDone.size(), 1u);
}

TEST_F(ActionTest, RepeatRestartsItsActionAndRunsInstantsExactlyNTimes) {
    struct Case {
        const char* name;
        float dt;
        int steps;
    };
    // Three rounds of 0.5 s need 1.5 s: 100 frames are a little more, six quarters fit exactly,
    // and the single step of 10 s must work through all three rounds by itself.
    const Case cases[] = {{"frames", kFrame, 100}, {"quarter steps", 0.25f, 6}, {"one long step", 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0, instantCalls = 0;
        Node* n = add();
        n->runAction(Repeat::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; }),
                                                     MoveBy::create(0.25f, Vec2(10, 0))),
                                    3));
        Node* m = add();
        // The repeated call has no length, so its five rounds cannot be told apart by time. They
        // have to be counted, and all of them fit into one step.
        m->runAction(Repeat::create(CallFunc::create([&] { ++instantCalls; }), 5));
        steps(c.steps, c.dt);
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(instantCalls, 5);
        EXPECT_NEAR(n->getPositionX(), 30, 1e-3) << "each round's move-by starts where the last one ended";
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
    Node* p = add();
    p->runAction(Repeat::create(MoveBy::create(0.5f, Vec2(10, 0)), 3));
    // 0.75 s is one full round (10) and half of the second (5).
    step(0.75f);
    EXPECT_NEAR(p->getPositionX(), 15, 1e-3);
}

TEST_F(ActionTest, RepeatForeverCarriesTheExcessTimeIntoTheNextRound) {
    Node* a = add();
    a->runAction(RepeatForever::create(MoveBy::create(1, Vec2(60, 0))));
    int calls = 0;
    Node* b = add();
    // The rounds are half a second and the steps 0.4 s, so the end of a round mostly falls inside
    // a step. Dropping the rest of the step each time would make the calls fall behind: 3.6 s must
    // give 7 and 13.6 s must give 27.
    b->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }))));
    int instants = 0;
    Node* c = add();
    // A round without length uses up none of the step's time. Running it once per step is what
    // keeps an update from looping without end.
    c->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++instants; }))));
    steps(3, 0.4f);
    EXPECT_NEAR(a->getPositionX(), 72, 1e-3) << "1.2 s: one round and a fifth";
    steps(6, 0.4f);
    EXPECT_NEAR(a->getPositionX(), 216, 1e-2);
    EXPECT_EQ(calls, 7) << "3.6 s of rounds of 0.5 s";
    EXPECT_EQ(instants, 9) << "a round of no length runs once a step";
    // 600 frames add 10 s to the 3.6 s already run.
    steps(600, kFrame);
    EXPECT_EQ(calls, 27) << "13.6 s";
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
}

// --- eases

TEST_F(ActionTest, EveryEaseAtQuarterTimes) {
    struct Case {
        const char* name;
        // Builds the ease around any inner action, so that the same entry serves the tested node
        // and the fresh one at the end.
        std::function<ActionInterval*(ActionInterval*)> wrap;
        // The share of the way covered, which need not stay between 0 and 1: the back eases first
        // go below 0 or swing past 1. As an example, in 2 gives 0.25 squared = 0.0625, and out 2
        // gives its square root, 0.5.
        float at[3]; // 0.25, 0.5, 0.75 (0 and 1 are exact for all)
    };
    const std::vector<Case> cases = {
        {"in 2", [](ActionInterval* a) { return EaseIn::create(a, 2); }, {0.0625f, 0.25f, 0.5625f}},
        {"in 3", [](ActionInterval* a) { return EaseIn::create(a, 3); }, {0.015625f, 0.125f, 0.421875f}},
        {"out 2", [](ActionInterval* a) { return EaseOut::create(a, 2); }, {0.5f, 0.707107f, 0.866025f}},
        {"out 3", [](ActionInterval* a) { return EaseOut::create(a, 3); }, {0.629961f, 0.793701f, 0.908560f}},
        {"in-out 2", [](ActionInterval* a) { return EaseInOut::create(a, 2); }, {0.125f, 0.5f, 0.875f}},
        {"in-out 3", [](ActionInterval* a) { return EaseInOut::create(a, 3); }, {0.0625f, 0.5f, 0.9375f}},
        {"bounce out", [](ActionInterval* a) { return EaseBounceOut::create(a); }, {0.472656f, 0.765625f, 0.972656f}},
        {"bounce in", [](ActionInterval* a) { return EaseBounceIn::create(a); }, {0.027344f, 0.234375f, 0.527344f}},
        {"bounce in-out", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, {0.117188f, 0.5f, 0.882812f}},
        {"back in", [](ActionInterval* a) { return EaseBackIn::create(a); }, {-0.064137f, -0.087698f, 0.182590f}},
        {"back out", [](ActionInterval* a) { return EaseBackOut::create(a); }, {0.817410f, 1.087697f, 1.064137f}},
        {"back in-out", [](ActionInterval* a) { return EaseBackInOut::create(a); }, {-0.099682f, 0.5f, 1.099682f}},
        {"sine in", [](ActionInterval* a) { return EaseSineIn::create(a); }, {0.076120f, 0.292893f, 0.617317f}},
        {"sine out", [](ActionInterval* a) { return EaseSineOut::create(a); }, {0.382683f, 0.707107f, 0.923880f}},
        {"sine in-out", [](ActionInterval* a) { return EaseSineInOut::create(a); }, {0.146447f, 0.5f, 0.853553f}},
        {"exponential in",
         [](ActionInterval* a) { return EaseExponentialIn::create(a); },
         {0.005524f, 0.03125f, 0.176777f}},
        {"exponential out",
         [](ActionInterval* a) { return EaseExponentialOut::create(a); },
         {0.823223f, 0.96875f, 0.994476f}},
        {"exponential in-out",
         [](ActionInterval* a) { return EaseExponentialInOut::create(a); },
         {0.015625f, 0.5f, 0.984375f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A way of 1000 units from 0, so dividing the position by 1000 gives the eased share
        // directly.
        ActionInterval* ease = c.wrap(MoveTo::create(1, Vec2(1000, 0)));
        ASSERT_NE(ease, nullptr);
        ASSERT_FLOAT_EQ(ease->getDuration(), 1);
        Node* n = add();
        Node* twin = add();
        n->runAction(ease);
        // An ease's clone needs an inner action of its own. If the two shared one, the twin would
        // not follow the same values on its own node.
        twin->runAction(ease->clone());
        for (int i = 0; i < 3; ++i) {
            step(0.25f);
            EXPECT_NEAR(n->getPositionX() / 1000, c.at[i], 2e-5) << "t = " << 0.25 * (i + 1);
            EXPECT_FLOAT_EQ(twin->getPositionX(), n->getPositionX());
        }
        step(0.25f);
        // Compared exactly, because some curves do not reach 1 by formula: exponential out gives 1
        // - 1/1024 at the end, which would leave the node about one unit short.
        EXPECT_EQ(n->getPositionX(), 1000.0f) << "an ease ends exactly on its target";
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        // t = 0: nothing has moved before the first step.
        Node* fresh = add();
        fresh->runAction(c.wrap(MoveTo::create(1, Vec2(1000, 0))));
        // A step of no time must leave the node at its start. Exponential in would give 1/1024 by
        // its formula, nearly one unit, so the start needs the same care as the end.
        step(0);
        EXPECT_EQ(fresh->getPositionX(), 0.0f);
    }
    // With nothing to wrap, the ease is null as well, so a caller can test the result instead of
    // the part.
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
    EXPECT_EQ(EaseBounceOut::create(nullptr), nullptr);
}

// A bounce goes back and forth over its inner sequence; finished children are not run again.
TEST_F(ActionTest, EasedSequenceNeverRunsAChildTwice) {
    Node* n = add();
    int calls = 0;
    // The bounce rises to the end of the inner second after about 0.36 s, then falls back to three
    // quarters of it before rising again. The second move is therefore played backwards for a
    // while, but the call at the half is already behind and must not run again.
    n->runAction(EaseBounceOut::create(Sequence::create(
        MoveBy::create(0.5f, Vec2(100, 0)), CallFunc::create([&] { ++calls; }), MoveBy::create(0.5f, Vec2(0, 100)))));
    // Ten frames beyond the full second, so that both moves have certainly come to rest on their
    // ends.
    steps(70, kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 100, 1e-3);
}

// --- instants and call actions

class Receiver : public Ref {
public:
    // Returned autoreleased, so a test that wants to look at it after a drain has to retain it.
    static Receiver* create() { return autoreleased(new Receiver()); }
    void ping() { ++pings; }
    void withNode(Node* n) { nodes.push_back(n); }
    // Takes the base type on purpose: CallFuncN has to accept members that expect a plain Ref as
    // well as those that expect a Node.
    void withRef(Ref* r) { refs.push_back(r); }
    // The data pointer is only stored, never read or freed. Whoever passes it keeps it alive until
    // the call has run.
    void withData(Node* n, void* d) {
        nodes.push_back(n);
        data.push_back(d);
    }
    int pings = 0;
    std::vector<Node*> nodes;
    std::vector<Ref*> refs;
    std::vector<void*> data;
};

TEST_F(ActionTest, MemberCallsReachTheirReceiverAndKeepItAlive) {
    Node* n = add();
    Receiver* r = Receiver::create();
    r->retain();
    // Draining now removes the pool's own reference, so that the counts below change only through
    // the actions.
    AutoreleasePool::shared().drain();
    const unsigned before = r->referenceCount();
    int payload = 7;
    // The action takes a reference to its receiver when it is created, not when it runs. The clone
    // takes another, so either one can outlive the other.
    CallFunc* ping = CallFunc::create(r, &Receiver::ping);
    EXPECT_EQ(r->referenceCount(), before + 1);
    CallFunc* pingTwice = ping->clone();
    EXPECT_EQ(r->referenceCount(), before + 2);
    n->runAction(Sequence::create(ping, pingTwice, CallFuncN::create(r, &Receiver::withNode),
                                  CallFuncN::create(r, &Receiver::withRef),
                                  CallFuncND::create(r, &Receiver::withData, &payload)));
    // None of the five calls has any length, so a single step runs them all.
    step(kFrame);
    EXPECT_EQ(r->pings, 2);
    // Two entries, one from withNode and one from withData, each given the node that runs the
    // action.
    EXPECT_EQ(r->nodes, (std::vector<Node*>{n, n}));
    EXPECT_EQ(r->refs, (std::vector<Ref*>{n}));
    EXPECT_EQ(r->data, (std::vector<void*>{&payload}));
    // The finished actions are autoreleased objects and keep their hold on the receiver until the
    // pool lets them go, so the count is compared only after this drain.
    AutoreleasePool::shared().drain();
    EXPECT_EQ(r->referenceCount(), before) << "the actions are gone and let the receiver go";
    r->release();
}

TEST_F(ActionTest, ShowHideToggleAndBlinkRestoringVisibility) {
    Node* n = add();
    n->runAction(Sequence::create(Hide::create(), DelayTime::create(0.1f), Show::create(), DelayTime::create(0.1f),
                                  ToggleVisibility::create()));
    // The steps land between the changes: at 0.05 s after the hide, at 0.15 s after the show at
    // 0.1 s, and at 0.25 s after the toggle at 0.2 s.
    step(0.05f);
    EXPECT_FALSE(n->isVisible());
    step(0.1f);
    EXPECT_TRUE(n->isVisible());
    step(0.1f);
    EXPECT_FALSE(n->isVisible());

    // Two blinks over 1 s: hidden for the first half of each, shown for the second.
    for (bool visibleBefore : {true, false}) {
        SCOPED_TRACE(visibleBefore);
        Node* b = add();
        b->setVisible(visibleBefore);
        b->runAction(Blink::create(1, 2));
        // A moment exactly on the half of a blink still counts as hidden, which is why 0.25 and
        // 0.75 s are false. At 0.5 s the second blink has begun, and it hides again.
        const bool expected[] = {false, false, true, false, false, false, true};
        for (int i = 0; i < 7; ++i) {
            step(0.125f);
            EXPECT_EQ(b->isVisible(), expected[i]) << "at " << 0.125 * (i + 1) << " s";
        }
        step(0.125f);
        // The blink goes back to what it found and not simply to visible, so a node hidden before
        // stays hidden.
        EXPECT_EQ(b->isVisible(), visibleBefore) << "restored when the blink ends";
    }

    Node* cut = add();
    cut->runAction(Blink::create(1, 2));
    step(0.1f);
    ASSERT_FALSE(cut->isVisible());
    // Stopping has to undo the blink as well, otherwise a node stopped in a hidden half would stay
    // invisible for good.
    cut->stopAllActions();
    EXPECT_TRUE(cut->isVisible()) << "restored when the blink is stopped early";
}

TEST_F(ActionTest, RemoveSelfTakesTheNodeOutAndEndsItsSequence) {
    Node* parent = add();
    Node* n = Node::create();
    parent->addChild(n);
    const long liveWithNode = Ref::liveObjects();
    bool after = false;
    n->runAction(
        Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })));
    // A second action on the same node, so that its removal has to clear more than the sequence
    // that caused it.
    n->runAction(RotateBy::create(1, 90));
    AutoreleasePool::shared().drain(); // only the parent holds the node now
    step(0.05f);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    // The delay ends here and the node is taken out in the middle of its own sequence's step.
    // Nothing outside the manager holds it any more, so the manager has to finish the step without
    // using what has been freed.
    step(0.05f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_FALSE(after) << "cleanup stopped the rest of the sequence";
    EXPECT_LT(Ref::liveObjects(), liveWithNode) << "the node and its actions are freed";
    // One more step after the node is gone, to show that the manager kept no entry that still
    // points to it.
    step(0.05f);
}

// --- stopping from inside a callback

TEST_F(ActionTest, CallbackStoppingTheNodeEndsEverythingAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Node*)> stop;
    };
    const Case cases[] = {
        {"stop all actions", [](Node* t) { t->stopAllActions(); }},
        {"remove from parent", [](Node* t) { t->removeFromParent(true); }},
        {"remove every action", [](Node*) { ActionManager::shared().removeAllActions(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = add();
        n->retain(); // read after it leaves the tree
        std::string log;
        // The letter is logged before the stop, so the log shows the callback ran even when
        // stopping removes the action that called it.
        auto stopper = [&](Node* t) {
            log += 's';
            c.stop(t);
        };
        n->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFuncN::create(stopper),
                                      CallFunc::create([&] { log += 'x'; }), MoveBy::create(1, Vec2(100, 0))));
        // Due in the same step as the stopper but started after it. It must stay silent: the stop
        // has to take effect for the node's other actions within that very step.
        n->runAction(
            RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { log += 'y'; }))));
        // Another node's action must not lose its turn when the first node is stopped: three steps
        // of 0.1 s at 60 degrees a second make 18.
        Node* other = add();
        other->runAction(RepeatForever::create(RotateBy::create(1, 60)));
        steps(3, 0.1f);
        EXPECT_EQ(log, "s") << "nothing after the stop ran, in the same step or later";
        EXPECT_NEAR(n->getPositionX(), 10, 1e-4);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        // In the last case the other node's action is removed as well, so its angle says nothing
        // there.
        if (std::string(c.name) != "remove every action") {
            EXPECT_NEAR(other->getRotation(), 18, 1e-3);
        }
        // An endless action would go on into the next case, so it is ended here.
        other->stopAllActions();
        n->release();
    }
}

TEST_F(ActionTest, StopsFromRepeatForeverAndSpawnCallbacks) {
    Node* a = add();
    int calls = 0;
    // A step of 5 s holds 50 rounds of 0.1 s. The repeat must notice after the first that it has
    // been stopped, and leave the rest of the time unused.
    a->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([&](Node* t) {
                                                            ++calls;
                                                            t->stopAllActions();
                                                        }))));
    Node* b = add();
    // The call stands before the move in the list, so the stop comes while the spawn is in the
    // middle of its first step, before the move's turn.
    b->runAction(
        Spawn::create(CallFuncN::create([](Node* t) { t->stopAllActions(); }), MoveBy::create(1, Vec2(50, 0))));
    step(5);
    steps(10, 0.1f);
    EXPECT_EQ(calls, 1) << "a long step does not keep repeating a stopped action";
    EXPECT_EQ(b->getPositionX(), 0) << "the spawn stopped before its move stepped";
}

// --- the frame: when actions started at different moments take their first step

TEST_F(ActionTest, OneShotCallRunsOnTheNextActionStep) {
    Node* n = add();
    std::vector<std::string> log;
    int frame = 0;
    // Actions run first and scheduled updates after them. The expected log depends on this order:
    // whatever an update starts has missed the action pass of its own frame.
    auto frameStep = [&] {
        ++frame;
        ActionManager::shared().update(kFrame);
        log.push_back("actions " + std::to_string(frame));
        Scheduler::shared().update(kFrame);
    };
    // Started from a per-frame update in frame 1: runs in frame 2's action pass.
    Scheduler::shared().scheduleUpdate(n, 0, false, [&](float) {
        // The update runs every frame, so without this test a new call would be started each time.
        if (frame == 1)
            n->runAction(CallFunc::create([&] {
                log.push_back("call from update in " + std::to_string(frame));
                // Started inside an action pass: runs in the following pass, not this one.
                n->runAction(CallFunc::create([&] { log.push_back("chained call in " + std::to_string(frame)); }));
            }));
    });
    // Started between frames (as a touch handler does): runs in the next frame's action pass.
    n->runAction(CallFunc::create([&] { log.push_back("call from outside in " + std::to_string(frame)); }));
    frameStep();
    frameStep();
    frameStep();
    // The outside call was waiting before frame 1 and runs in it. The one from frame 1's update
    // comes after that frame's actions and runs in frame 2. The call it starts there waits for
    // frame 3 instead of joining the pass in progress.
    const std::vector<std::string> expected = {
        "call from outside in 1", "actions 1", "call from update in 2", "actions 2", "chained call in 3", "actions 3"};
    EXPECT_EQ(log, expected);
}

TEST_F(ActionTest, PausedTargetsWaitAndStayPausedWhenTheirActionsAreStopped) {
    Node* loose = Node::create(); // not in the running tree
    loose->runAction(MoveBy::create(1, Vec2(10, 0)));
    step(0.5f);
    EXPECT_EQ(loose->getPositionX(), 0);
    // Joining the running tree sets the waiting action going. The half second spent outside does
    // not count, so the next step brings it to 5 and not to 10.
    root_->addChild(loose);
    step(0.5f);
    EXPECT_NEAR(loose->getPositionX(), 5, 1e-4);

    Node* n = add();
    n->pauseSchedulerAndActions();
    // Stopping all actions must not make the manager forget that this node is paused, or the move
    // started next would run straight away.
    n->stopAllActions();
    n->runAction(MoveBy::create(1, Vec2(10, 0)));
    step(0.5f);
    EXPECT_EQ(n->getPositionX(), 0) << "still paused";
    n->resumeSchedulerAndActions();
    step(0.5f);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4);
}

TEST_F(ActionTest, ConstructionSkipsNullsAndRejectsNothingToWrap) {
    // A null in the middle is passed over and does not end the list: the delay behind it still
    // counts, 0.25 + 0.5 = 0.75.
    Sequence* s = Sequence::create(MoveBy::create(0.25f, Vec2(1, 0)), nullptr, DelayTime::create(0.5f), nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getActions().size(), 2u);
    EXPECT_FLOAT_EQ(s->getDuration(), 0.75f);
    // A spawn lasts as long as its longest child, here 2 s, where a sequence would add the lengths
    // up.
    EXPECT_FLOAT_EQ(Spawn::create(DelayTime::create(0.25f), nullptr, DelayTime::create(2))->getDuration(), 2);
    EXPECT_FLOAT_EQ(Repeat::create(DelayTime::create(0.25f), 4)->getDuration(), 1);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    // The cast gives the null a type, without which the compiler could not choose the form that
    // takes a receiver and a member.
    EXPECT_EQ(CallFunc::create(static_cast<Receiver*>(nullptr), &Receiver::ping), nullptr);
    // Nodes don't take null actions.
    Node* n = add();
    n->runAction(nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

} // namespace
