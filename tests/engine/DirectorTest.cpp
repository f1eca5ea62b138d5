// The director: frame order, scene changes and their lifecycle, transitions, screen fitting, back key, layers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "action/Action.h"
#include "core/Director.h"
#include "core/Scheduler.h"
#include "core/TouchDispatcher.h"
#include "engine/RecordingRenderer.h"
#include "scene/Layer.h"
#include "scene/LayerColor.h"
#include "scene/LayerGradient.h"
#include "scene/Scene.h"
#include "scene/TransitionFade.h"
#include "scene/TransitionFadeTR.h"
#include "scene/TransitionFlipX.h"
#include "scene/TransitionScene.h"
#include "scene/TransitionSlideIn.h"
#include "scene/TransitionSplitRows.h"

using namespace eng;

namespace {

// Every step has the same length, so durations turn into frame counts: 0.5 s is 30 frames, 0.2 s
// is 12.
constexpr float kFrame = 1 / 60.f;
// Shared by all the logging classes below, so entries from scenes, layers, actions and the
// renderer stand in the order they really happened.
std::vector<std::string> g_log;

// Runs the director by hand with a fixed time step, so no result depends on the clock.
void step(int n = 1) {
    for (int i = 0; i < n; ++i) Director::shared().stepFrame(kFrame);
}

// Swapping leaves the shared log empty, so each check sees just what happened since the last take.
std::vector<std::string> takeLog() {
    std::vector<std::string> out;
    out.swap(g_log);
    return out;
}

using Log = std::vector<std::string>;

// Logs each lifecycle call under the scene's name. The entry goes in before the base class is
// called, so it comes ahead of anything the base call sets off in the children.
class LogScene : public Scene {
public:
    // The name is set after createWithInit returns, so an entry logged during creation would have
    // no name in front of the dot.
    static LogScene* make(const std::string& name) {
        auto* s = createWithInit<LogScene>();
        s->name_ = name;
        return s;
    }
    void onEnter() override {
        g_log.push_back(name_ + ".enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_log.push_back(name_ + ".ready");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        g_log.push_back(name_ + ".leaving");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        g_log.push_back(name_ + ".exit");
        Scene::onExit();
    }
    void cleanup() override {
        g_log.push_back(name_ + ".cleanup");
        Scene::cleanup();
    }

private:
    std::string name_;
};

// Takes every touch one by one (claiming and swallowing) and every back key, logging them.
class InputLayer : public Layer {
public:
    // The touch mode is left at the layer's default. A test that wants touchBegan rather than
    // touchesBegan has to set OneByOne itself.
    static InputLayer* make(const std::string& name, bool backKey = true) {
        auto* l = createWithInit<InputLayer>();
        l->name_ = name;
        l->setKeypadEnabled(backKey);
        return l;
    }
    // Runs inside the back key dispatch, which lets a test change the tree while the key is still
    // being handed round.
    std::function<void()> onBack;
    // Returning true claims the touch, which is what brings its later end or cancel to this layer.
    bool touchBegan(Touch* t) override {
        g_log.push_back(name_ + ".began");
        return true;
    }
    void touchEnded(Touch* t) override { g_log.push_back(name_ + ".ended"); }
    void touchCancelled(Touch* t) override { g_log.push_back(name_ + ".cancelled"); }
    void touchesBegan(const std::vector<Touch*>& ts) override { g_log.push_back(name_ + ".touches"); }
    void keyBackClicked() override {
        g_log.push_back(name_ + ".back");
        if (onBack) onBack();
    }

private:
    std::string name_;
};

// The director is one shared object, so whatever a test leaves in it would reach the next test if
// it were not reset.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // The reset comes first because closing the scenes that are still open writes log entries, and
    // the clear after it removes those too.
    void TearDown() override {
        Director::shared().reset();
        g_log.clear();
    }
};

// --- scene changes

TEST_F(DirectorTest, ReplacingSwapsScenesAtTheEndOfTheFrameLogic) {
    auto& d = Director::shared();
    LogScene* a = LogScene::make("A");
    d.runWithScene(a);
    EXPECT_EQ(takeLog(), (Log{"A.enter", "A.ready"}));
    EXPECT_EQ(d.getRunningScene(), a);

    LogScene* b = LogScene::make("B");
    // The change is just noted here. Until the next step reaches its scene change, A is still the
    // running scene and nothing is logged.
    d.replaceScene(b);
    EXPECT_EQ(d.getRunningScene(), a);
    EXPECT_TRUE(takeLog().empty());
    step();
    // A is taken down completely, cleanup included, before B enters.
    EXPECT_EQ(takeLog(), (Log{"A.leaving", "A.exit", "A.cleanup", "B.enter", "B.ready"}));
    EXPECT_EQ(d.getRunningScene(), b);
    EXPECT_EQ(d.sceneStackSize(), 1u);
}

TEST_F(DirectorTest, ASceneUnderneathPausesAndComesBackOnPop) {
    auto& d = Director::shared();
    LogScene* a = LogScene::make("A");
    d.runWithScene(a);
    int ticks = 0;
    // The timer belongs to A, so the tick count tells whether A's schedule is running, paused or
    // gone.
    a->schedule([&](float) { ++ticks; }, "tick");
    step();
    EXPECT_EQ(ticks, 1);
    takeLog();

    d.pushScene(LogScene::make("B"));
    step();
    // There is no A.cleanup here, in contrast to a replace. That is why A's timer still exists
    // when the scene comes back.
    EXPECT_EQ(takeLog(), (Log{"A.leaving", "A.exit", "B.enter", "B.ready"}));
    EXPECT_EQ(d.sceneStackSize(), 2u);
    int before = ticks;
    step(3);
    EXPECT_EQ(ticks, before);
    EXPECT_FALSE(a->isRunning());

    d.popScene();
    step();
    EXPECT_EQ(takeLog(), (Log{"B.leaving", "B.exit", "B.cleanup", "A.enter", "A.ready"}));
    EXPECT_EQ(d.getRunningScene(), a);
    step(2);
    // The timer resumes without being scheduled again. The frame of the pop added no tick, because
    // the timers of a frame run before its scene change.
    EXPECT_EQ(ticks, before + 2);
}

// Both requests come before a step, so they cancel out: B never enters, and A gets no leave or
// enter calls and loses no tick.
TEST_F(DirectorTest, APushAndAPopInOneFrameLeaveTheSceneAlone) {
    auto& d = Director::shared();
    LogScene* a = LogScene::make("A");
    d.runWithScene(a);
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    takeLog();
    d.pushScene(LogScene::make("B"));
    d.popScene();
    step(2);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(d.getRunningScene(), a);
    EXPECT_EQ(d.sceneStackSize(), 1u);
}

// B is thrown aside before any frame runs, so it logs nothing in either case. Replace then push
// leaves B and C on the stack, push then replace leaves A and C, which is two scenes both times.
TEST_F(DirectorTest, TwoChangesInOneFrameCleanUpOnlyAThrownAwayScene) {
    auto& d = Director::shared();
    // Replace then push: A is gone for good. Push then replace: A still waits underneath.
    struct Case {
        bool replaceFirst;
        Log log;
        size_t stack;
    };
    const Case cases[] = {
        {true, {"A.leaving", "A.exit", "A.cleanup", "C.enter", "C.ready"}, 2},
        {false, {"A.leaving", "A.exit", "C.enter", "C.ready"}, 2},
    };
    for (const Case& c : cases) {
        d.runWithScene(LogScene::make("A"));
        takeLog();
        if (c.replaceFirst) {
            d.replaceScene(LogScene::make("B"));
            d.pushScene(LogScene::make("C"));
        } else {
            d.pushScene(LogScene::make("B"));
            d.replaceScene(LogScene::make("C"));
        }
        step();
        EXPECT_EQ(takeLog(), c.log) << (c.replaceFirst ? "replace, push" : "push, replace");
        EXPECT_EQ(d.sceneStackSize(), c.stack);
        // The reset closes C and logs that, so the log is cleared after it and the next case
        // starts with an empty one.
        d.reset();
        g_log.clear();
    }
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirector) {
    auto& d = Director::shared();
    d.runWithScene(LogScene::make("A"));
    takeLog();
    d.popScene();
    step();
    EXPECT_EQ(takeLog(), (Log{"A.leaving", "A.exit", "A.cleanup"}));
    EXPECT_TRUE(d.hasEnded());
    EXPECT_EQ(d.getRunningScene(), nullptr);
    // After the end a step does nothing at all, and the frame counter standing still is the
    // evidence.
    unsigned long frames = d.frameCount();
    step(3);
    EXPECT_EQ(d.frameCount(), frames);
}

// While stopped, a step neither runs timers nor counts as a frame. The two steps after the restart
// give two ticks, so the three skipped ones are not made up for.
TEST_F(DirectorTest, StoppedAnimationStepsNothing) {
    auto& d = Director::shared();
    Scene* s = Scene::create();
    d.runWithScene(s);
    int ticks = 0;
    s->schedule([&](float) { ++ticks; }, "tick");
    d.stopAnimation();
    step(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(d.frameCount(), 0u);
    d.startAnimation();
    step(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(d.frameCount(), 2u);
}

// --- frame order

class LogAction : public ActionInterval {
public:
    // Ten seconds is far longer than any test runs it, so the action cannot finish and drop out of
    // the log.
    static LogAction* make() {
        auto* a = new LogAction();
        a->initWithDuration(10);
        return autoreleased(a);
    }
    Action* clone() const override { return make(); }
    void step(float dt) override {
        g_log.push_back("action");
        ActionInterval::step(dt);
    }
};

// beginFrame marks the moment drawing starts, and the call to the base class keeps the recording
// working.
class LogRenderer : public test::RecordingRenderer {
public:
    void beginFrame(const Color4B& c) override {
        g_log.push_back("draw");
        RecordingRenderer::beginFrame(c);
    }
};

// The destructor logs, which makes the draining of the autorelease pool visible as an entry.
class Noisy : public Ref {
public:
    ~Noisy() override { g_log.push_back("freed"); }
};

class StandardLogLayer : public Layer {
public:
    void touchesBegan(const std::vector<Touch*>&) override { g_log.push_back("touch"); }
};

// Every stage of a frame gets something that logs itself, and one single step then runs them all.
// The expected log is the contract: code that moves a stage changes what scenes may rely on within
// a frame.
TEST_F(DirectorTest, AFrameRunsInputActionsUpdatesTimersSceneChangeDrawThenDrain) {
    auto& d = Director::shared();
    Scene* a = Scene::create();
    auto* layer = createWithInit<StandardLogLayer>();
    layer->setTouchEnabled(true);
    a->addChild(layer);
    d.runWithScene(a);
    // One node carries the action, the timer and the per-frame update, so their order comes from
    // the frame and not from the order of nodes in the tree.
    Node* n = Node::create();
    a->addChild(n);
    n->runAction(LogAction::make());
    n->schedule([](float) { g_log.push_back("timer"); }, "t");
    Scheduler::shared().scheduleUpdate(n, 0, false, [](float) { g_log.push_back("update"); });
    LogRenderer renderer;
    d.setRenderer(&renderer);
    d.replaceScene(LogScene::make("B"));
    TouchDispatcher::shared().queueBegan(1, Vec2(10, 10));
    // Emptying the pool first leaves the Noisy object created next to be freed by the frame's own
    // drain, after the draw. Created before this line, it would be freed here.
    AutoreleasePool::shared().drain();
    (new Noisy())->autorelease();
    step();
    Log log = takeLog();
    // The old scene's node is gone once B is in: only its first frame shows.
    EXPECT_EQ(log, (Log{"touch", "action", "update", "timer", "B.enter", "B.ready", "draw", "freed"}));
}

TEST_F(DirectorTest, ThePoolDrainsAtTheEndOfEveryFrame) {
    auto& d = Director::shared();
    Scene* s = Scene::create();
    d.runWithScene(s);
    step();
    // Counted after one full step, so objects that were waiting in the pool from the setup are
    // already gone.
    long before = Ref::liveObjects();
    Node::create();
    Node::create();
    s->addChild(Node::create());
    EXPECT_EQ(Ref::liveObjects(), before + 3);
    step();
    // Of the three new nodes, the two that nobody retained go with the drain. The one added to the
    // scene lives on through its parent, hence before + 1.
    EXPECT_EQ(Ref::liveObjects(), before + 1);
}

// --- transitions

struct Kind {
    // Used as the trace label, so a failure in the shared loop says which transition it belongs
    // to.
    const char* name;
    // Takes the duration and the incoming scene. Returning the base type lets one loop run every
    // kind.
    std::function<TransitionScene*(float, Scene*)> make;
};

// The list is built once, on first use. A transition added here goes through the common lifecycle
// test without further code.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {"plain", [](float t, Scene* s) -> TransitionScene* { return TransitionScene::create(t, s); }},
        {"fade", [](float t, Scene* s) -> TransitionScene* { return TransitionFade::create(t, s); }},
        {"fadeTR", [](float t, Scene* s) -> TransitionScene* { return TransitionFadeTR::create(t, s); }},
        {"fadeBL", [](float t, Scene* s) -> TransitionScene* { return TransitionFadeBL::create(t, s); }},
        {"flipX", [](float t, Scene* s) -> TransitionScene* { return TransitionFlipX::create(t, s); }},
        {"splitRows", [](float t, Scene* s) -> TransitionScene* { return TransitionSplitRows::create(t, s); }},
        {"slideInL", [](float t, Scene* s) -> TransitionScene* { return TransitionSlideInL::create(t, s); }},
        {"slideInR", [](float t, Scene* s) -> TransitionScene* { return TransitionSlideInR::create(t, s); }},
        {"slideInB", [](float t, Scene* s) -> TransitionScene* { return TransitionSlideInB::create(t, s); }},
    };
    return k;
}

// The transition enters at the scene change of frame 1, after that frame's updates, so its time
// starts with frame 2. Thirty frames of 1/60 s then end it in frame 31: one step, then 29, then
// one more.
TEST_F(DirectorTest, EveryTransitionEntersAtTheStartAndSwapsAtTheEnd) {
    auto& d = Director::shared();
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        LogScene* a = LogScene::make("A");
        a->retain(); // looked at after it is gone from the director
        d.runWithScene(a);
        LogScene* b = LogScene::make("B");
        test::RecordingRenderer r;
        d.setRenderer(&r);
        takeLog();
        TransitionScene* t = kind.make(0.5f, b);
        ASSERT_NE(t, nullptr);
        d.replaceScene(t);
        step();
        // B enters at the start without being ready, and A is told it is leaving without exiting.
        // Both run while the transition does, so both can keep animating.
        EXPECT_EQ(takeLog(), (Log{"A.leaving", "B.enter"}));
        EXPECT_TRUE(d.isInTransition());
        EXPECT_FALSE(TouchDispatcher::shared().isEnabled());
        EXPECT_TRUE(a->isRunning());
        EXPECT_TRUE(b->isRunning());

        step(29); // 0.5 s at 60 frames a second: the update of frame 31 ends it
        EXPECT_TRUE(takeLog().empty());
        EXPECT_TRUE(d.isInTransition());
        EXPECT_GT(r.framesEnded, 0);

        step();
        // The second halves of the two lifecycles come together at the end. A.leaving is not sent
        // again, as it was logged at the start.
        EXPECT_EQ(takeLog(), (Log{"A.exit", "A.cleanup", "B.ready"}));
        EXPECT_EQ(d.getRunningScene(), b);
        EXPECT_FALSE(d.isInTransition());
        EXPECT_TRUE(TouchDispatcher::shared().isEnabled());
        EXPECT_EQ(d.sceneStackSize(), 1u);
        // Both scenes look as they did before.
        for (Scene* s : {static_cast<Scene*>(a), static_cast<Scene*>(b)}) {
            // Transitions may move, scale or hide the two scenes to get their effect, and have to
            // put all of it back when they finish.
            EXPECT_EQ(s->getPosition(), Vec2(0, 0));
            EXPECT_EQ(s->getScaleX(), 1.0f);
            EXPECT_EQ(s->getScaleY(), 1.0f);
            EXPECT_TRUE(s->isVisible());
        }
        d.reset();
        // Balances the retain at the top of the loop. Until here A could be examined although the
        // director had let go of it.
        a->release();
    }
}

TEST_F(DirectorTest, APushedTransitionLeavesTheOldSceneUnderneath) {
    auto& d = Director::shared();
    LogScene* a = LogScene::make("A");
    d.runWithScene(a);
    takeLog();
    // Pushed rather than replaced, so A must exit when the transition ends but must not be cleaned
    // up.
    d.pushScene(TransitionFlipX::create(0.2f, LogScene::make("B")));
    step();
    EXPECT_EQ(takeLog(), (Log{"A.leaving", "B.enter"}));
    // 0.2 s is 12 frames, counted from the frame after the one in which the transition entered.
    step(12);
    EXPECT_EQ(takeLog(), (Log{"A.exit", "B.ready"}));
    EXPECT_EQ(d.sceneStackSize(), 2u);
    EXPECT_FALSE(d.isInTransition());

    d.popScene();
    step();
    EXPECT_EQ(takeLog(), (Log{"B.leaving", "B.exit", "B.cleanup", "A.enter", "A.ready"}));
    EXPECT_EQ(d.getRunningScene(), a);
    // The flip ends with A narrowed and out of sight. A scene that comes back from underneath has
    // to be visible and at full width again.
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->getScaleX(), 1.0f);
}

TEST_F(DirectorTest, ASceneChangeDuringATransitionCompletesItFirst) {
    auto& d = Director::shared();
    d.runWithScene(LogScene::make("A"));
    LogScene* b = LogScene::make("B");
    b->retain(); // looked at after it is gone from the director
    d.replaceScene(TransitionFade::create(0.5f, b));
    // The first frame starts the fade and nine more move it on by 0.15 s of 0.5 s, less than a
    // third, so B is still hidden.
    step(10);
    takeLog();
    EXPECT_FALSE(b->isVisible()); // still in the first half of the fade
    LogScene* c = LogScene::make("C");
    d.replaceScene(c);
    step();
    // The running transition is finished at once, which gives A its exit and B its ready call, and
    // then B is swapped for C in the usual way. Each scene so gets a complete lifecycle, even B,
    // which was barely shown.
    EXPECT_EQ(takeLog(),
              (Log{"A.exit", "A.cleanup", "B.ready", "B.leaving", "B.exit", "B.cleanup", "C.enter", "C.ready"}));
    EXPECT_EQ(d.getRunningScene(), c);
    EXPECT_TRUE(TouchDispatcher::shared().isEnabled());
    // Being cut short must not leave B hidden. The retain above keeps B alive for this check after
    // its cleanup.
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(d.sceneStackSize(), 1u);
    b->release();
}

TEST_F(DirectorTest, PoppingDuringAPushedTransitionReturnsToTheSceneUnderneath) {
    auto& d = Director::shared();
    LogScene* a = LogScene::make("A");
    d.runWithScene(a);
    d.pushScene(TransitionSlideInB::create(0.5f, LogScene::make("B")));
    step(5);
    takeLog();
    d.popScene();
    step();
    // A exits as the transition is completed and enters again as B is popped, all in one frame. It
    // is not cleaned up between the two.
    EXPECT_EQ(takeLog(), (Log{"A.exit", "B.ready", "B.leaving", "B.exit", "B.cleanup", "A.enter", "A.ready"}));
    EXPECT_EQ(d.getRunningScene(), a);
    EXPECT_EQ(d.sceneStackSize(), 1u);
    // The slide had already moved A off its place.
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
}

TEST_F(DirectorTest, TouchesAreBlockedWhileATransitionRuns) {
    auto& d = Director::shared();
    auto& touches = TouchDispatcher::shared();
    Scene* a = Scene::create();
    InputLayer* la = InputLayer::make("a");
    la->setTouchMode(Layer::TouchMode::OneByOne);
    la->setTouchEnabled(true);
    a->addChild(la);
    d.runWithScene(a);
    Scene* b = Scene::create();
    InputLayer* lb = InputLayer::make("b");
    lb->setTouchMode(Layer::TouchMode::OneByOne);
    lb->setTouchEnabled(true);
    b->addChild(lb);

    touches.queueBegan(1, Vec2(5, 5));
    d.replaceScene(TransitionFade::create(0.5f, b));
    step(); // the touch goes to A, then the transition starts and cancels it
    EXPECT_EQ(takeLog(), (Log{"a.began", "a.cancelled"}));
    // The cancel also drops the touch from the dispatcher, so no finger is left held across the
    // scene change.
    EXPECT_EQ(touches.activeTouchCount(), 0u);

    // Two cases that must stay silent: the end of a touch that was already cancelled, and a new
    // touch that starts while the dispatcher is disabled. The end of touch 2 is ignored as well,
    // since nobody claimed its beginning.
    touches.queueEnded(1, Vec2(5, 5));
    touches.queueBegan(2, Vec2(5, 5));
    step();
    touches.queueEnded(2, Vec2(5, 5));
    step(10);
    EXPECT_TRUE(takeLog().empty());

    // With the 12 frames before, this makes 42, well past the 31 that the half-second fade needs.
    step(30);
    ASSERT_EQ(d.getRunningScene(), b);
    // Beginning and end are queued in the same frame, and both arrive, in that order.
    touches.queueBegan(3, Vec2(5, 5));
    touches.queueEnded(3, Vec2(5, 5));
    step();
    EXPECT_EQ(takeLog(), (Log{"b.began", "b.ended"}));
}

// What each transition draws part way: a red full-screen layer in the old scene, a blue one
// in the new.
class TransitionLookTest : public DirectorTest {
protected:
    const Color4B red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // A member of the fixture, not a local: it still exists when TearDown resets the director that
    // was given its address.
    test::RecordingRenderer r;
    Size win;

    // Runs the red scene, requests the transition and makes one step. On return the transition has
    // entered and drawn its first frame, with no time of its own passed yet. The caller counts its
    // steps from there.
    void start(TransitionScene* t) {
        auto& d = Director::shared();
        win = d.getWinSize();
        Scene* a = Scene::create();
        a->addChild(LayerColor::create(red));
        d.runWithScene(a);
        d.setRenderer(&r);
        d.replaceScene(t);
        step();
    }
    // Tells the scenes apart by the colour of the first vertex, which works because each scene
    // holds a single flat colour. Copies are returned, so a later step does not change them.
    std::vector<test::RecordingRenderer::Draw> drawsOf(const Color4B& c) const {
        std::vector<test::RecordingRenderer::Draw> out;
        for (auto& dr : r.draws)
            if (dr.vertices[0].color == c) out.push_back(dr);
        return out;
    }
    static Scene* blueScene(const Color4B& c) {
        Scene* b = Scene::create();
        b->addChild(LayerColor::create(c));
        return b;
    }
};

TEST_F(TransitionLookTest, FadeGoesThroughTheColourAndBack) {
    auto* t = TransitionFade::create(0.5f, blueScene(blue), Color3B(255, 255, 255));
    start(t);
    step(8);
    // 8 of 30 frames, so still in the first half, where the old scene lies under the cover.
    float p = t->getProgress();
    ASSERT_LT(p, 0.5f);
    ASSERT_EQ(r.draws.size(), 2u);
    EXPECT_EQ(r.draws[0].vertices[0].color, red);
    // The cover's alpha climbs to full at the middle and falls again after it. Progress 0.25 gives
    // 255 * 0.5, rounded to 128, and in the second half 0.75 gives 128 on the way down.
    EXPECT_EQ(r.draws[1].vertices[0].color, Color4B(255, 255, 255, static_cast<uint8_t>(std::lround(255 * (p * 2)))));
    EXPECT_EQ(r.draws[1].texture, nullptr);

    // 22 of 30 frames are now done. The scene under the cover has changed, which happens unseen
    // while the cover is opaque.
    step(14);
    p = t->getProgress();
    ASSERT_GT(p, 0.5f);
    ASSERT_EQ(r.draws.size(), 2u);
    EXPECT_EQ(r.draws[0].vertices[0].color, blue);
    EXPECT_EQ(r.draws[1].vertices[0].color.a, static_cast<uint8_t>(std::lround(255 * ((1 - p) * 2))));

    step(8);
    ASSERT_FALSE(Director::shared().isInTransition());
    // The last 8 frames complete the 30. The cover is gone, and one draw, the new scene alone, is
    // left.
    ASSERT_EQ(r.draws.size(), 1u);
    EXPECT_EQ(r.draws[0].vertices[0].color, blue);
}

TEST_F(TransitionLookTest, FlipNarrowsTheOldSceneThenWidensTheNew) {
    auto* t = TransitionFlipX::create(0.5f, blueScene(blue));
    start(t);
    step(6);
    float p = t->getProgress();
    auto reds = drawsOf(red);
    ASSERT_EQ(reds.size(), 1u);
    EXPECT_TRUE(drawsOf(blue).empty());
    Rect b = test::RecordingRenderer::bounds(reds[0]);
    // The cosine makes the width follow a turning card: full at progress 0, about 0.71 of it at
    // 0.25 and nothing at 0.5. The fixed middle checked next shows that it narrows about the
    // centre.
    EXPECT_NEAR(b.size.width, win.width * std::cos(p * kPi), 0.01f);
    EXPECT_NEAR(b.midX(), win.width / 2, 0.01f);
    EXPECT_NEAR(b.size.height, win.height, 0.01f);

    step(18);
    p = t->getProgress();
    auto blues = drawsOf(blue);
    ASSERT_EQ(blues.size(), 1u);
    EXPECT_TRUE(drawsOf(red).empty());
    // Past the middle the cosine is negative, so its sign is turned to get the width, which grows
    // back to the full screen at progress 1.
    EXPECT_NEAR(test::RecordingRenderer::bounds(blues[0]).size.width, win.width * -std::cos(p * kPi), 0.01f);
}

TEST_F(TransitionLookTest, SlidesMoveBothScenesTogether) {
    struct Case {
        const char* name;
        std::function<TransitionSlideIn*(Scene*)> make;
        // Also used as the direction of the slide when checking for overshoot below.
        Vec2 from; // where the new scene starts, in screens
    };
    const Case cases[] = {
        {"left", [](Scene* s) -> TransitionSlideIn* { return TransitionSlideInL::create(0.5f, s); }, {-1, 0}},
        {"right", [](Scene* s) -> TransitionSlideIn* { return TransitionSlideInR::create(0.5f, s); }, {1, 0}},
        {"bottom", [](Scene* s) -> TransitionSlideIn* { return TransitionSlideInB::create(0.5f, s); }, {0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransitionSlideIn* t = c.make(blueScene(blue));
        start(t);
        Vec2 startAt(c.from.x * win.width, c.from.y * win.height);
        EXPECT_EQ(t->startOffset(), startAt);
        Vec2 previous = startAt;
        for (int i = 0; i < 3; ++i) {
            // Three rounds of 7 frames reach frame 21 of 30, so the scenes are still moving at
            // every check.
            step(7);
            Vec2 off = t->inOffset(t->getProgress());
            // Closer every time, never past the place.
            EXPECT_LT(off.length(), previous.length());
            // Measures how much of the offset still points to the side the scene came from. A
            // negative value would mean it had gone past its place.
            EXPECT_GE(off.x * c.from.x + off.y * c.from.y, 0.0f);
            previous = off;
            auto blues = drawsOf(blue), reds = drawsOf(red);
            ASSERT_EQ(blues.size(), 1u);
            ASSERT_EQ(reds.size(), 1u);
            Rect bb = test::RecordingRenderer::bounds(blues[0]), rb = test::RecordingRenderer::bounds(reds[0]);
            EXPECT_NEAR(bb.minX(), off.x, 0.01f);
            EXPECT_NEAR(bb.minY(), off.y, 0.01f);
            // The old scene keeps exactly one screen away from the new one. Sliding in from the
            // left with a quarter of the width W to go, the new scene is at -W/4 and the old one
            // at -W/4 + W = 3W/4.
            EXPECT_NEAR(rb.minX(), off.x - startAt.x, 0.01f);
            EXPECT_NEAR(rb.minY(), off.y - startAt.y, 0.01f);
        }
        Director::shared().reset();
    }
}

TEST_F(TransitionLookTest, SplitRowsSlidesBandsAlternately) {
    auto* t = TransitionSplitRows::create(0.5f, blueScene(blue));
    start(t);
    step(6);
    float p = t->getProgress();
    auto reds = drawsOf(red);
    // The old scene is drawn once for each band, each time under a different clip.
    ASSERT_EQ(reds.size(), 3u);
    EXPECT_TRUE(drawsOf(blue).empty());
    float h = win.height / 3;
    for (int row = 0; row < 3; ++row) {
        float dx = t->rowOffset(row, p);
        EXPECT_GT(std::fabs(dx), 0.0f);
        // Even rows move right and odd rows left. Row 0 is the bottom one, as the clip positions
        // below show.
        EXPECT_EQ(dx > 0, row % 2 == 0) << "row " << row;
        ASSERT_EQ(reds[row].clips.size(), 1u);
        const Rect& clip = reds[row].clips[0];
        // The clip has to travel with its band. If it stayed behind, the moving scene would show
        // through a fixed window instead of sliding away.
        EXPECT_NEAR(clip.minX(), dx, 0.01f);
        EXPECT_NEAR(clip.minY(), row * h, 0.01f);
        EXPECT_NEAR(clip.size.height, h, 0.01f);
        EXPECT_NEAR(test::RecordingRenderer::bounds(reds[row]).minX(), dx, 0.01f);
    }
    // One pop for each band. A clip left on the stack would cut whatever is drawn next.
    EXPECT_EQ(r.pops, 3);

    // 24 of 30 frames: the second half, in which the bands bring in the new scene.
    step(18);
    EXPECT_TRUE(drawsOf(red).empty());
    EXPECT_EQ(drawsOf(blue).size(), 3u);
}

// Whether a point of the screen shows the old scene: inside one of its clips.
bool showsOld(const std::vector<test::RecordingRenderer::Draw>& reds, const Vec2& p) {
    // Looks at the innermost clip alone, and a draw without any clip does not count as showing the
    // point.
    for (auto& d : reds)
        if (!d.clips.empty() && d.clips.back().containsPoint(p)) return true;
    return false;
}

TEST_F(TransitionLookTest, TileFadesCutTheOldSceneAwayFromOneCornerToTheOther) {
    for (bool towardsTopRight : {true, false}) {
        SCOPED_TRACE(towardsTopRight ? "TR" : "BL");
        // Both directions are handled through the TR type, so the same checks run for each, with
        // the first and last corners exchanged.
        TransitionFadeTR* t = towardsTopRight ? TransitionFadeTR::create(0.5f, blueScene(blue))
                                              : TransitionFadeBL::create(0.5f, blueScene(blue));
        start(t);
        const Vec2 bottomLeft(5, 5), topRight(win.width - 5, win.height - 5),
            middle(win.width / 2, win.height / 2 - 20);
        const Vec2 first = towardsTopRight ? bottomLeft : topRight, last = towardsTopRight ? topRight : bottomLeft;
        // At the start the old scene covers everything, in one piece over the new one.
        auto reds = drawsOf(red);
        ASSERT_EQ(reds.size(), 1u);
        // With no tile gone yet, the old scene is drawn under one clip of the whole screen, not
        // once for every tile.
        EXPECT_EQ(reds[0].clips[0], Rect(0, 0, win.width, win.height));
        ASSERT_EQ(drawsOf(blue).size(), 1u);
        EXPECT_TRUE(drawsOf(blue)[0].clips.empty());

        // 6 of 30 frames have opened the first corner but not reached the middle. After the 18
        // more below, at 24 of 30, the middle is open too and just the far corner still holds the
        // old scene.
        step(6);
        EXPECT_FALSE(showsOld(drawsOf(red), first));
        EXPECT_TRUE(showsOld(drawsOf(red), middle));
        EXPECT_TRUE(showsOld(drawsOf(red), last));
        step(18);
        EXPECT_FALSE(showsOld(drawsOf(red), first));
        EXPECT_FALSE(showsOld(drawsOf(red), middle));
        EXPECT_TRUE(showsOld(drawsOf(red), last));
        // Every clip pushed is popped again, however many pieces the old scene is cut into.
        EXPECT_EQ(r.pops, static_cast<int>(r.clipsPushed.size()));

        // Every tile goes exactly once: gone stays gone, and all are gone at the end.
        for (int c = 0; c < t->getColumns(); ++c)
            for (int row = 0; row < t->getRows(); ++row) {
                bool was = false;
                // Asks for the tile's state at 21 points of progress, from 0 to 1 in steps of
                // 0.05, without running frames.
                for (int i = 0; i <= 20; ++i) {
                    bool gone = t->isTileGone(c, row, i / 20.0f);
                    // Fails in one case: the tile was gone at the step before and is back now.
                    EXPECT_TRUE(gone || !was);
                    was = gone;
                }
                // The last value looked at was progress 1, where no tile may be left. At 0,
                // checked next, none may be missing yet.
                EXPECT_TRUE(was);
                EXPECT_FALSE(t->isTileGone(c, row, 0));
            }
        Director::shared().reset();
    }
}

// --- screen fitting

TEST_F(DirectorTest, TheCanvasIsShownWholeScaledAndCentred) {
    struct Case {
        Size frame, design;
        float scale;
        Rect viewport;
    };
    const Case cases[] = {
        {{960, 640}, {960, 640}, 1, {0, 0, 960, 640}},
        {{1136, 640}, {960, 640}, 1, {88, 0, 960, 640}},                         // wider: bands left and right
        {{1024, 768}, {960, 640}, 1024 / 960.f, {0, 42.6667f, 1024, 682.6667f}}, // taller: bands top and bottom
        {{2272, 1280}, {1136, 640}, 2, {0, 0, 2272, 1280}},
        {{480, 320}, {960, 640}, 0.5f, {0, 0, 480, 320}},
    };
    auto& d = Director::shared();
    // Both sizes are put back at the end, so tests that count on the usual canvas are not
    // disturbed.
    Size frame0 = d.getFrameSize(), design0 = d.getWinSize();
    for (const auto& c : cases) {
        d.setFrameSize(c.frame);
        d.setDesignSize(c.design);
        // The smaller of the two ratios wins, so the whole canvas fits. For 1024 x 768 and a 960 x
        // 640 design, 1024 / 960 = 1.0667 beats 1.2, the canvas becomes 682.67 high and the rest
        // is halved into bands of 42.67.
        EXPECT_NEAR(d.getScale(), c.scale, 1e-4f);
        Rect vp = d.getViewportPixels();
        EXPECT_NEAR(vp.minX(), c.viewport.minX(), 1e-3f);
        EXPECT_NEAR(vp.minY(), c.viewport.minY(), 1e-3f);
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-3f);
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, 1e-3f);
        // The canvas's top-left pixel is design (0, height); its bottom-right is (width, 0).
        Vec2 tl = d.frameToDesign(Vec2(vp.minX(), vp.minY()));
        Vec2 br = d.frameToDesign(Vec2(vp.maxX(), vp.maxY()));
        EXPECT_NEAR(tl.x, 0, 1e-3f);
        EXPECT_NEAR(tl.y, c.design.height, 1e-3f);
        EXPECT_NEAR(br.x, c.design.width, 1e-3f);
        EXPECT_NEAR(br.y, 0, 1e-3f);
        // There and back through both conversions, which must undo each other with the scale, the
        // bands and the flipped y axis all included.
        Vec2 p = d.designToFrame(Vec2(100, 200));
        Vec2 back = d.frameToDesign(p);
        EXPECT_NEAR(back.x, 100, 1e-3f);
        EXPECT_NEAR(back.y, 200, 1e-3f);
    }
    d.setFrameSize(frame0);
    d.setDesignSize(design0);
}

TEST_F(DirectorTest, ScenesAndLayersCoverTheDesignCanvas) {
    Scene* s = Scene::create();
    Layer* l = Layer::create();
    EXPECT_EQ(s->getContentSize(), Director::shared().getWinSize());
    EXPECT_EQ(l->getContentSize(), Director::shared().getWinSize());
    l->setPosition(10, 20);
    l->setScale(0.5f);
    // Placed by the corner, scaled about the centre.
    Vec2 c = l->convertToWorldSpace(Vec2(480, 320));
    // (480, 320) is the centre of the usual 960 x 640 canvas, so scaling leaves it in place and
    // just the position (10, 20) is added.
    EXPECT_NEAR(c.x, 490, 1e-3f);
    EXPECT_NEAR(c.y, 340, 1e-3f);
    // Half the size about the centre moves the lower left corner in by a quarter of the canvas: 10
    // + 240 = 250 and 20 + 160 = 180.
    EXPECT_EQ(l->boundingBox().origin, Vec2(250, 180));
}

// --- back key

TEST_F(DirectorTest, TheBackKeyReachesRunningLayersThatWantItInTreeOrder) {
    auto& d = Director::shared();
    Scene* s = Scene::create();
    InputLayer* l1 = InputLayer::make("l1");
    InputLayer* l2 = InputLayer::make("l2");
    // Sits in the tree without wanting the key, so it must be missing from the log below.
    InputLayer* l3 = InputLayer::make("l3", false);
    InputLayer* l4 = InputLayer::make("l4");
    InputLayer* l5 = InputLayer::make("l5");
    s->addChild(l1, 0);
    l1->addChild(l2);
    s->addChild(l3, 0);
    s->addChild(l4, -1);
    Node* plain = Node::create();
    s->addChild(plain, 2);
    plain->addChild(l5);
    d.runWithScene(s);
    d.dispatchBackKey();
    // Lower z order goes first and a parent comes before its children. l4 at -1 leads, then l1 and
    // its child l2, and l5 is found beneath a plain node that takes no keys itself.
    EXPECT_EQ(takeLog(), (Log{"l4.back", "l1.back", "l2.back", "l5.back"}));

    // A handler that takes a later layer away: that one hears nothing.
    l1->onBack = [&] { l5->removeFromParent(); };
    l4->setBackKeyEnabled(false);
    // A queued key waits for the next frame, while dispatchBackKey above delivers at once. Hence
    // the empty log before the step.
    d.queueBackKey();
    EXPECT_TRUE(takeLog().empty());
    step();
    EXPECT_EQ(takeLog(), (Log{"l1.back", "l2.back"}));

    // Scenes underneath and transitions hear nothing.
    l1->onBack = nullptr;
    Scene* top = Scene::create();
    d.pushScene(TransitionFade::create(0.5f, top));
    step();
    // The fade is now the running scene and s is leaving, so l1 and l2, which still want the key,
    // must not get it.
    d.dispatchBackKey();
    EXPECT_TRUE(takeLog().empty());
    // Long enough for the half-second fade to end. The new top scene has no layers, so a key heard
    // now could only come from the scene underneath.
    step(40);
    ASSERT_EQ(d.getRunningScene(), top);
    d.dispatchBackKey();
    EXPECT_TRUE(takeLog().empty());
}

// --- layers and touches

TEST_F(DirectorTest, LayersHoldTouchInputOnlyWhileRunning) {
    auto& d = Director::shared();
    auto& touches = TouchDispatcher::shared();
    Scene* s = Scene::create();
    d.runWithScene(s);
    InputLayer* l = InputLayer::make("l");
    l->setTouchEnabled(true);
    // Enabling touches on a layer outside the running scene just records the wish. Registration
    // follows when the layer enters.
    EXPECT_EQ(touches.delegateCount(), 0u);
    unsigned refs = l->referenceCount();
    s->addChild(l);
    EXPECT_TRUE(l->isRegisteredForTouches());
    EXPECT_EQ(touches.delegateCount(), 1u);
    EXPECT_EQ(l->referenceCount(), refs + 2); // the parent and the dispatcher

    touches.queueBegan(1, Vec2(1, 1));
    step();
    EXPECT_EQ(takeLog(), (Log{"l.touches"})); // all at once by default

    l->setTouchMode(Layer::TouchMode::OneByOne);
    // The new mode takes effect on a layer that is already registered, so this touch arrives
    // through touchBegan.
    touches.queueBegan(2, Vec2(1, 1));
    step();
    EXPECT_EQ(takeLog(), (Log{"l.began"}));

    // On a running layer the switch works at once in both directions, and enabling it again must
    // not register it twice.
    l->setTouchEnabled(false);
    EXPECT_EQ(touches.delegateCount(), 0u);
    l->setTouchEnabled(true);
    EXPECT_EQ(touches.delegateCount(), 1u);
    l->retain();
    l->removeFromParent();
    EXPECT_EQ(touches.delegateCount(), 0u);
    EXPECT_FALSE(l->isRegisteredForTouches());
    // The single reference left is the one retained just above. The parent and the dispatcher have
    // given theirs up, and the pool's went with the earlier steps.
    EXPECT_EQ(l->referenceCount(), 1u);
    l->release();
}

TEST_F(DirectorTest, OneByOneLayersAreServedByPriorityAndChildrenBeforeParents) {
    auto& d = Director::shared();
    auto& touches = TouchDispatcher::shared();
    Scene* s = Scene::create();
    // The layers under test do not swallow, so one touch passes through all of them and the log
    // shows the whole order.
    auto oneByOne = [](const std::string& name, int priority, bool swallows) {
        InputLayer* l = InputLayer::make(name);
        l->setTouchMode(Layer::TouchMode::OneByOne);
        l->setTouchPriority(priority);
        l->setSwallowsTouches(swallows);
        l->setTouchEnabled(true);
        return l;
    };
    InputLayer* parent = oneByOne("parent", 0, false);
    InputLayer* child = oneByOne("child", 0, false);
    InputLayer* overlay = oneByOne("overlay", -1000, false);
    parent->addChild(child);
    s->addChild(overlay); // added first, served first anyway
    s->addChild(parent);
    d.runWithScene(s);
    touches.queueBegan(1, Vec2(1, 1));
    step();
    // The lower number is served first, so -1000 leads. At equal priority the child comes before
    // its parent, the reverse of the back key's order.
    EXPECT_EQ(takeLog(), (Log{"overlay.began", "child.began", "parent.began"}));

    // Changing the priority of a registered layer has to sort it anew, and 10 puts the overlay
    // behind the two at 0.
    overlay->setTouchPriority(10);
    touches.queueBegan(2, Vec2(1, 1));
    step();
    EXPECT_EQ(takeLog(), (Log{"child.began", "parent.began", "overlay.began"}));
}

// --- colour layers

TEST_F(DirectorTest, AColourLayerDrawsOneFlatQuad) {
    auto& d = Director::shared();
    Scene* s = Scene::create();
    LayerColor* l = LayerColor::create(Color4B(10, 20, 30, 128), 100, 50);
    l->setPosition(5, 5);
    s->addChild(l);
    d.runWithScene(s);
    test::RecordingRenderer r;
    // Draws without a step, so no time passes and no scene change is carried out.
    d.drawScene(r);
    ASSERT_EQ(r.draws.size(), 1u);
    const auto& dr = r.draws[0];
    EXPECT_EQ(dr.texture, nullptr);
    ASSERT_EQ(dr.vertices.size(), 4u);
    ASSERT_EQ(dr.indices.size(), 6u);
    // Bottom left, bottom right, top left, top right: the gradient's corner colours use the same
    // order.
    const Vec2 corners[4] = {{5, 5}, {105, 5}, {5, 55}, {105, 55}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dr.vertices[i].position, corners[i]);
        EXPECT_EQ(dr.vertices[i].color, Color4B(10, 20, 30, 128));
    }
    // The two triangles share the diagonal and cover the quad once: area 100 x 50.
    float area = 0;
    for (int t = 0; t < 6; t += 3) {
        Vec2 a = dr.vertices[dr.indices[t]].position, b = dr.vertices[dr.indices[t + 1]].position,
             c = dr.vertices[dr.indices[t + 2]].position;
        // Half the cross product of two sides, made positive so that the winding does not matter.
        // Each triangle gives 100 * 50 / 2 = 2500.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    EXPECT_FLOAT_EQ(area, 5000);

    l->setOpacity(0);
    d.drawScene(r);
    // A fully clear layer is not drawn at all, rather than drawn with alpha 0.
    EXPECT_TRUE(r.draws.empty());
}

TEST_F(DirectorTest, GradientCornersFollowTheDirection) {
    const Color4B s(255, 0, 0, 255), e(0, 0, 255, 0);
    // A corner halfway along the direction gets the even mix: 255 / 2 = 127.5, rounded up to 128,
    // in each channel that differs.
    const Color4B half(128, 0, 128, 128);
    struct Case {
        const char* name;
        Vec2 vector;
        bool compressed;
        Color4B bl, br, tl, tr;
    };
    // 218 and 37 add up to 255, so each edge is a mix that stops about 15 percent short of the
    // pure start or end colour.
    const Color4B nearS(218, 0, 37, 218), nearE(37, 0, 218, 37);
    const Case cases[] = {
        {"down (default)", {0, -1}, true, e, e, s, s},
        {"right", {1, 0}, true, s, e, s, e},
        {"up-right diagonal", {1, 1}, true, s, half, half, e},
        {"long vector, same direction", {0, -7}, true, e, e, s, s},
        {"down, uncompressed stops short", {0, -1}, false, nearE, nearE, nearS, nearS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerGradient* g = LayerGradient::create(s, e, c.vector);
        g->setCompressedInterpolation(c.compressed);
        Color4B got[4];
        // Fills the array in the order bottom left, bottom right, top left, top right. The length
        // of the vector has no effect, as the case with (0, -7) shows.
        g->cornerColors(got);
        EXPECT_EQ(got[0], c.bl);
        EXPECT_EQ(got[1], c.br);
        EXPECT_EQ(got[2], c.tl);
        EXPECT_EQ(got[3], c.tr);
    }

    // Drawn with those colours; the node opacity scales both ends.
    auto& d = Director::shared();
    Scene* scene = Scene::create();
    LayerGradient* g = LayerGradient::create(s, e);
    g->setOpacity(128);
    scene->addChild(g);
    d.runWithScene(scene);
    test::RecordingRenderer r;
    d.drawScene(r);
    ASSERT_EQ(r.draws.size(), 1u);
    // The default direction is down, so the start colour is at the top (vertex 2) and its alpha
    // 255 becomes 128. The end colour at the bottom (vertex 0) has alpha 0 and stays there.
    EXPECT_EQ(r.draws[0].vertices[2].color, Color4B(255, 0, 0, 128));
    EXPECT_EQ(r.draws[0].vertices[0].color, Color4B(0, 0, 255, 0));
}

TEST_F(DirectorTest, ResetInTheMiddleOfATransitionLeavesNothingBehind) {
    auto& d = Director::shared();
    // Clears out what waits in the pool, so that objects freed later cannot disturb the count
    // taken next.
    AutoreleasePool::shared().drain();
    long before = Ref::liveObjects();
    Scene* a = Scene::create();
    InputLayer* l = InputLayer::make("a");
    l->setTouchEnabled(true);
    a->addChild(l);
    d.runWithScene(a);
    // One second is 60 frames, so five steps stop it early, with both scenes running and touches
    // disabled.
    d.pushScene(TransitionSplitRows::create(1, Scene::create()));
    step(5);
    ASSERT_TRUE(d.isInTransition());
    d.reset();
    // The transition switched touches off and will not reach its end, so the reset itself has to
    // bring them back.
    EXPECT_TRUE(TouchDispatcher::shared().isEnabled());
    EXPECT_EQ(TouchDispatcher::shared().delegateCount(), 0u);
    EXPECT_EQ(d.getRunningScene(), nullptr);
    // The count is back where it began: the transition, both scenes and the touch layer are all
    // freed, and no reference to them remains anywhere.
    EXPECT_EQ(Ref::liveObjects(), before);
}

} // namespace
