// Launch and the intro: white screen, black band with the logo, model and sheets, then the title after the fade.
#include "RecordingHostBridge.h"

#include "app/GameApplication.h"
#include "app/IntroLayer.h"
#include "audio/RecordingAudio.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "platform/FileUtils.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionScene.h"
#include "store/KeyValueStore.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

// Launches the whole application against a recording host and steps it frame by frame on a virtual
// clock, checking what is on screen and what the host was told at chosen moments. Each test calls
// applicationDidFinishLaunching itself, so it can set the host's language or a start screen
// beforehand. Times within a test add up from launch, since each runFor continues where the last
// one stopped. The Director, the clock and the screen registry are shared by the process, and the
// fixture puts the Director's sizes back afterwards. This tag marks the scene that one test
// registers as its own start screen.
constexpr int kStartMarkerTag = 4242;

// Holds one application and one sandbox per test. The frame is set to 1136 by 640 before launch,
// because the canvas size is worked out from it.
class IntroTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Director::shared().setFrameSize(eng::Size(1136, 640)); }

    // The Director outlives the fixture, so its scenes are dropped and both sizes return to 960 by
    // 640. Otherwise the long canvas would carry over into later tests.
    void TearDown() override {
        eng::Director::shared().reset();
        eng::Director::shared().setFrameSize(eng::Size(960, 640));
        eng::Director::shared().setDesignSize(eng::Size(960, 640));
    }

    // Runs the game for `seconds` of frames at 60 per second on the virtual clock.
    void runFor(double seconds) {
        // Rounding keeps the frame count exact when the product falls just under a whole number:
        // 0.15 seconds gives 9 frames, never 8.
        const long frames = std::lround(seconds * 60);
        for (long i = 0; i < frames; ++i) {
            // The clock moves before the frame is stepped, so code that reads the time during the
            // frame sees the new value.
            eng::Clock::shared().advance(1.0 / 60);
            eng::Director::shared().stepFrame(1 / 60.f);
        }
    }

    eng::Scene* running() { return eng::Director::shared().getRunningScene(); }
    // Looks only at direct children of the running scene, and returns null when there is no scene
    // or another one has taken over. Tests use that null to see that the intro is gone.
    IntroLayer* intro() {
        eng::Scene* s = running();
        if (!s) return nullptr;
        for (eng::Node* child : s->getChildren())
            if (auto* layer = dynamic_cast<IntroLayer*>(child)) return layer;
        return nullptr;
    }
    // Compares the whole recorded string, arguments included, so a call with other arguments is
    // not counted.
    long countCalls(const std::string& call) const { return std::count(host.calls.begin(), host.calls.end(), call); }

    GameApplication app;
    // Declared before host, which is a reference into it: members are initialised in the order of
    // declaration.
    TestSandbox sandbox{TestSandbox::Scope::Game, 1767225600.0};
    RecordingHostBridge& host = sandbox.host;
};

TEST_F(IntroTest, LaunchPreparesPathsTextsAndCanvas) {
    host.language = "ja";
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    const std::string root = eng::FileUtils::shared()->resourceRoot();
    std::vector<std::string> paths = eng::FileUtils::shared()->searchPaths();
    const char* expected[] = {"bgm", "fonts", "image", "localize", "particle", "se", "texture"};
    // Walks the paths once and moves on only when the next expected folder appears, so other paths
    // may lie between them. Were image listed before fonts, the count would stop at 2. The check
    // against 7 comes first to keep the index inside the array.
    size_t at = 0;
    for (const std::string& p : paths)
        if (at < 7 && p == root + expected[at] + "/") ++at;
    EXPECT_EQ(at, 7u) << "search paths in order";
    EXPECT_EQ(LocalizedText::getLanguage(), "ja");
    // 1136 by 640 pixels: the long canvas.
    EXPECT_EQ(GameBaseModel::getGameWidth(), 1136);
    EXPECT_EQ(GameBaseModel::getGameHeight(), 640);
    EXPECT_TRUE(GameBaseModel::isLongScreen());
    EXPECT_EQ(eng::Director::shared().getWinSize().width, 1136);
    ASSERT_NE(intro(), nullptr);
    // Launch alone does not create the model; the intro does that later, once its first pictures
    // are up.
    EXPECT_FALSE(GameModelInitialized);
}

TEST_F(IntroTest, WhiteScreenThenBandAndLogoThenModelThenTitle) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    eng::Scene* introScene = running();
    IntroLayer* layer = intro();
    ASSERT_NE(layer, nullptr);
    // Keeps the layer alive past the change of scene, because its steps are called again at the
    // end of the test.
    layer->retain();

    runFor(0.1);
    auto* white = dynamic_cast<eng::LayerColor*>(layer->getChildByTag(IntroLayer::kTagWhite));
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getColor(), eng::Color3B::white());
    EXPECT_EQ(white->getOpacity(), 255);
    EXPECT_EQ(white->getContentSize().width, 1136);
    EXPECT_EQ(white->getContentSize().height, 640);
    EXPECT_EQ(layer->getChildByTag(IntroLayer::kTagBand), nullptr);

    runFor(0.15); // 0.25 s
    auto* band = dynamic_cast<eng::LayerColor*>(layer->getChildByTag(IntroLayer::kTagBand));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->getColor(), eng::Color3B::black());
    EXPECT_EQ(band->getOpacity(), 255);
    EXPECT_EQ(band->getContentSize().width, 1136);
    EXPECT_EQ(band->getContentSize().height, 140);
    // Centred on the screen: its anchor counts for its position.
    const eng::Rect box = band->boundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 0);
    // A band 140 high centred on 640 starts at (640 - 140) / 2 = 250.
    EXPECT_FLOAT_EQ(box.origin.y, 250);
    auto* logo = dynamic_cast<eng::Sprite*>(band->getChildByTag(IntroLayer::kTagLogo));
    ASSERT_NE(logo, nullptr);
    // The logo is a child of the band, so its position is in the band's space: half of 1136 and
    // half of 140.
    EXPECT_FLOAT_EQ(logo->getPosition().x, 568);
    EXPECT_FLOAT_EQ(logo->getPosition().y, 70);
    auto* notice = dynamic_cast<eng::LabelTTF*>(layer->getChildByTag(IntroLayer::kTagNotice));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getColor(), eng::Color3B::black());
    EXPECT_FLOAT_EQ(notice->getPosition().x, 568);
    EXPECT_FLOAT_EQ(notice->getPosition().y, 30);
    EXPECT_FLOAT_EQ(notice->getFontSize(), 30);
    // At a quarter of a second the band is visible but the model is not there yet, which fixes the
    // order of the two steps.
    EXPECT_FALSE(GameModelInitialized);
    EXPECT_FALSE(layer->isGameInitialised());

    runFor(0.15); // 0.4 s: the model exists and the host heard of the design
    EXPECT_TRUE(GameModelInitialized);
    EXPECT_TRUE(layer->isGameInitialised());
    EXPECT_EQ(countCalls("SetDisplay(960,640,1,false)"), 1);
    EXPECT_EQ(countCalls("CheckUMP()"), 1);
    EXPECT_EQ(running(), introScene);

    runFor(1.05); // 1.45 s: the fade has begun
    EXPECT_TRUE(layer->isNextShown());
    EXPECT_TRUE(eng::Director::shared().isInTransition());

    runFor(0.9); // 2.35 s: the title scene runs on its own
    EXPECT_FALSE(eng::Director::shared().isInTransition());
    ASSERT_NE(running(), nullptr);
    EXPECT_NE(running(), introScene);
    // typeid compares the exact type, so a transition scene, itself a kind of Scene, would fail
    // here where a cast would pass.
    EXPECT_EQ(typeid(*running()), typeid(eng::Scene));
    EXPECT_EQ(intro(), nullptr);

    // Each step runs once, whatever calls it again.
    layer->initGame();
    layer->showNext();
    runFor(1.0);
    EXPECT_EQ(countCalls("CheckUMP()"), 1);
    EXPECT_FALSE(eng::Director::shared().isInTransition());
    layer->release();
}

TEST_F(IntroTest, AStartScreenNamedByTheHostOpensInsteadOfTheTitle) {
    // Being static, the registration is built once even if the test is repeated in one process,
    // and it lasts until the program ends.
    static ScreenRegistration registration("intro-test-start", [] {
        eng::Scene* s = eng::Scene::create();
        s->addChild(eng::Node::create(), 0, kStartMarkerTag);
        return s;
    });
    ScreenRegistry::setStartScreen("intro-test-start");
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // Long enough for the intro and its fade, which the timeline test finds over at 2.35 seconds.
    runFor(2.5);
    ASSERT_NE(running(), nullptr);
    EXPECT_NE(running()->getChildByTag(kStartMarkerTag), nullptr);
}

TEST_F(IntroTest, BackgroundReachesTheModelOnlyOnceItExists) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    runFor(0.1);
    // Launch may already have called the host. Clearing the record makes the later check for
    // emptiness cover only the trip to the background and back.
    host.calls.clear();
    app.applicationDidEnterBackground();
    EXPECT_FALSE(eng::Director::shared().isAnimating());
    EXPECT_FALSE(GameModelInitialized);
    // The clock still advances a full second here, well past the moment the band would normally
    // appear, so its absence shows that stepping did nothing.
    runFor(1.0); // nothing moves while the frame loop is stopped
    EXPECT_EQ(intro()->getChildByTag(IntroLayer::kTagBand), nullptr);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(eng::Director::shared().isAnimating());
    EXPECT_TRUE(host.calls.empty());

    // Half a second more of running frames takes the intro past the 0.4 second mark, by which the
    // model exists.
    runFor(0.5);
    ASSERT_TRUE(GameModelInitialized);
    host.calls.clear();
    app.applicationDidEnterBackground();
    EXPECT_FALSE(host.callsOf("RegistLocalPush").empty());
    app.applicationWillEnterForeground();
    // Coming back cancels the reminders with exactly one call, covering the identifiers given as
    // 1000 and 1006.
    EXPECT_EQ(host.callsOf("RemoveLocalPush"), std::vector<std::string>{"RemoveLocalPush(1000,1006)"});

    // Closing the window schedules the reminders as well.
    host.calls.clear();
    // The record was emptied just before, so the reminders registered on entering the background
    // cannot satisfy this check.
    app.applicationWillTerminate();
    EXPECT_FALSE(host.callsOf("RegistLocalPush").empty());
}

} // namespace
