// Timers and per-frame updates as the director steps them: counts, frames, pausing, changes mid-frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Director.h"
#include "core/Scheduler.h"
#include "scene/Scene.h"

using namespace eng;

namespace {

// One step is a sixtieth of a second, so a time t falls due in step t * 60 rounded up: 0.09 s is
// 5.4 steps and runs on the sixth.
constexpr float kFrame = 1 / 60.f;

// Each test gets a fresh running scene on the shared director and moves time by hand, so nothing
// here depends on the wall clock. Callbacks capture test locals by reference, which is sound only
// while no frame is stepped after the test body ends.
class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::shared().runWithScene(scene);
    }
    // The director outlives the test, so its scene and frame count must not reach the next one: a
    // test below expects its first step to be frame 1.
    void TearDown() override { Director::shared().reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::shared().stepFrame(kFrame);
    }
    unsigned long frame() const { return Director::shared().frameCount(); }
    // The fixture takes no reference of its own, so the pointer is good only until the director is
    // reset.
    Scene* scene = nullptr;
    // Frame number from which the first test counts its calls; the director's count keeps growing
    // from case to case.
    unsigned long start = 0;
};

TEST_F(SchedulerTest, TimerRunsRepeatPlusOneTimesAtTheDueFrames) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        std::vector<unsigned long> frames;
    };
    // Intervals and delays fall between frames so that rounding cannot move a call.
    const Case cases[] = {
        {0.09f, 2, 0.24f, {15, 20, 26}}, // delay first, then the interval
        {0.09f, 0, 0, {6}},              // repeat 0: once
        {0.0f, 3, 0, {1, 2, 3, 4}},      // interval 0: every frame
        {0.0f, 1, 0.04f, {3, 4}},        // delay with every-frame calls
        {0.042f, kRepeatForever, 0, {3, 6, 8, 11, 13, 16, 18, 21, 23, 26, 28, 31, 33, 36, 38}},
    };
    for (const auto& c : cases) {
        Node* n = Node::create();
        scene->addChild(n);
        std::vector<unsigned long> calls;
        // The callback holds references to the loop's locals, so the timer must be gone before the
        // iteration ends.
        n->schedule([&](float) { calls.push_back(frame() - start); }, "t", c.interval, c.repeat, c.delay);
        start = frame();
        // Forty steps bound the endless case: at 0.042 s a call comes every 2.52 steps, the 15th
        // at 37.8 (step 38) and the 16th at 40.32, just past the end.
        frames(40);
        EXPECT_EQ(calls, c.frames) << "interval " << c.interval << " repeat " << c.repeat << " delay " << c.delay;
        // A timer with a finite repeat count drops itself after its last call; the endless one is
        // still scheduled.
        EXPECT_EQ(n->isScheduled("t"), c.repeat == kRepeatForever);
        // This also ends the endless timer, which would otherwise push into a dead vector during
        // the next case.
        n->removeFromParent();
    }
}

TEST_F(SchedulerTest, ALongFrameCatchesUpOnMissedCalls) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule([&](float) { ++calls; }, "t", 0.1f, kRepeatForever, 0);
    // The step covers the due times 0.1, 0.2 and 0.3, so the callback runs three times within one
    // frame and 0.05 s is left over.
    Director::shared().stepFrame(0.35f);
    EXPECT_EQ(calls, 3);
}

TEST_F(SchedulerTest, PausedTargetsSkipTimersAndUpdatesButNotTheirChildren) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int parentTicks = 0, childTicks = 0;
    // With no interval given, the timer runs on every frame, so ticks equal the frames stepped
    // while the node is not paused.
    parent->schedule([&](float) { ++parentTicks; }, "tick");
    child->schedule([&](float) { ++childTicks; }, "tick");
    frames(2);
    EXPECT_EQ(parentTicks, 2);

    parent->pauseSchedulerAndActions();
    frames(3);
    EXPECT_EQ(parentTicks, 2);
    // Two frames before the pause and three during it: pausing a parent does not reach down to its
    // child.
    EXPECT_EQ(childTicks, 5);

    parent->resumeSchedulerAndActions();
    frames(1);
    // Resuming adds one tick for one frame; the three frames missed while paused are not made up.
    EXPECT_EQ(parentTicks, 3);
}

TEST_F(SchedulerTest, NodesOutsideTheRunningSceneHoldTheirTimers) {
    Node* n = Node::create();
    // No parent holds the node at first, nor after it is removed below, so the test keeps a
    // reference of its own across those frames and gives it back at the end.
    n->retain();
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, "tick");
    frames(2);
    // The timer is accepted before the node is in a scene, but it waits until the node enters a
    // running one.
    EXPECT_EQ(ticks, 0);
    scene->addChild(n);
    frames(2);
    EXPECT_EQ(ticks, 2);
    n->removeFromParent(false); // onExit pauses, no cleanup
    frames(2);
    EXPECT_EQ(ticks, 2);
    // Held, not dropped: adding the node again below continues the same timer without another call
    // to schedule.
    EXPECT_TRUE(n->isScheduled("tick"));
    scene->addChild(n);
    frames(1);
    EXPECT_EQ(ticks, 3);
    n->removeFromParent(); // with cleanup the timer is gone
    EXPECT_FALSE(n->isScheduled("tick"));
    n->release();
}

// Lets a test supply the per-frame update as a lambda instead of writing a subclass for each case.
// An unset callback makes the update do nothing.
class UpdatingNode : public Node {
public:
    std::function<void(float)> onUpdate;
    void update(float dt) override {
        if (onUpdate) onUpdate(dt);
    }
};

TEST_F(SchedulerTest, ThingsScheduledDuringAFrameStartOnTheNextFrame) {
    auto* n = createWithInit<UpdatingNode>();
    scene->addChild(n);
    std::vector<std::string> log;
    n->onUpdate = [&](float) {
        log.push_back("update " + std::to_string(frame()));
        // True on the first step only, so the timer and the second node are added once, from
        // inside a running update.
        if (frame() == 1) {
            n->schedule([&](float) { log.push_back("timer " + std::to_string(frame())); }, "late");
            auto* other = createWithInit<UpdatingNode>();
            other->onUpdate = [&](float) { log.push_back("other " + std::to_string(frame())); };
            scene->addChild(other);
            other->scheduleUpdate();
        }
    };
    n->scheduleUpdate();
    frames(2);
    // Neither addition appears in frame 1. In frame 2 both updates come before the timer, although
    // the timer was scheduled before the second node's update.
    EXPECT_EQ(log, (std::vector<std::string>{"update 1", "update 2", "other 2", "timer 2"}));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenSchedulingOrder) {
    std::vector<std::string> log;
    auto add = [&](const std::string& name, int priority) {
        auto* n = createWithInit<UpdatingNode>();
        // The name is copied because the parameter is gone once add returns, while the log
        // outlives the step that runs the callback.
        n->onUpdate = [&log, name](float) { log.push_back(name); };
        scene->addChild(n);
        n->scheduleUpdate(priority);
    };
    add("a0", 0);
    add("b-5", -5);
    add("c0", 0);
    add("d3", 3);
    frames(1);
    // Lower numbers run first, and a0 stays ahead of c0 because it was scheduled first at the same
    // priority.
    EXPECT_EQ(log, (std::vector<std::string>{"b-5", "a0", "c0", "d3"}));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int aCalls = 0, bCalls = 0;
    // This timer is scheduled first and so runs first. It removes b's timer before b's turn in the
    // same frame, which is why b is expected to count 0 and not 1.
    a->schedule(
        [&](float) {
            ++aCalls;
            a->unschedule("t");
            b->unscheduleAllSelectors();
        },
        "t");
    b->schedule([&](float) { ++bCalls; }, "t");
    frames(3);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(bCalls, 0);
}

TEST_F(SchedulerTest, RemovingANodeInsideItsOwnTimerIsSafe) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule(
        [&](float) {
            ++calls;
            n->removeFromParent(); // frees the node once the pool drains
        },
        "t");
    frames(3);
    // Removal with cleanup takes the timer away too, so the two later frames make no call.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SchedulerTest, ATimerMayScheduleManyMoreFromItsCallback) {
    // Enough new timers to move the list while the first one is being called.
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0, spawned = 0;
    n->schedule(
        [&](float) {
            // Keeps a repeated call from spawning a second batch.
            if (++calls > 1) return;
            for (int i = 0; i < 64; ++i) n->schedule([&](float) { ++spawned; }, "spawn" + std::to_string(i), 0, 0);
        },
        "t", 0.05f);
    // 0.05 s is three steps, so the batch is added in frame 3 and runs in frame 4. The next call
    // of the first timer would be due in frame 6, outside this run.
    frames(4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(spawned, 64) << "each new timer fires once, on the frame after it was added";
}

} // namespace
