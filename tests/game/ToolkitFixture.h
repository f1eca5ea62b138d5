// Test fixture for screens and popups: a fresh model on an in-memory store, virtual time, the generated sheets, queued input.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "common/GameUtility.h"
#include "common/HostBridge.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/TouchDispatcher.h"
#include "game/RecordingHostBridge.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "model/Item2.h"
#include "platform/FileUtils.h"
#include "scene/Scene.h"
#include "store/KeyValueStore.h"
#include "support/TestSandbox.h"
#include "text/ResourceResolver.h"
#include "ui/BaseLayer.h"

// A screen that counts its back() calls.
class CountingScreen : public BaseLayer {
public:
    static CountingScreen* create() { return eng::createWithInit<CountingScreen>(); }
    using BaseLayer::init;
    // Does not call the base version, so the screen stays in place and a test can send several
    // backs to it. Both the back button and the back key end up here.
    void back() override { ++backs; }
    int backs = 0;
};

class ToolkitFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    static void SetUpTestSuite() {
        // Runs once per suite. The file settings belong to the whole process, so the old ones are
        // kept for TearDownTestSuite() to put back for the suites that follow.
        auto* files = eng::FileUtils::shared();
        savedRoot_ = files->resourceRoot();
        savedPaths_ = files->searchPaths();
        files->setResourceRoot(PINDOL_RESOURCES);
        files->setSearchPaths({"bgm", "fonts", "image", "localize", "particle", "se", "texture"});
        auto resolve = [](const std::string& name) { return eng::FileUtils::shared()->fullPathForFilename(name); };
        eng::TextureCache::shared().setPathResolver(resolve);
        eng::ResourceResolver::setPathResolver(resolve);
        // The sheets are given by bare file name, so the root, the search paths and the resolvers
        // have to be in place before this.
        eng::SpriteFrameCache::shared().addSpriteFramesWithFile("pindol_UntitledSheet.plist");
        eng::SpriteFrameCache::shared().addSpriteFramesWithFile("tex_ver2_UntitledSheet.plist");
    }
    static void TearDownTestSuite() {
        eng::SpriteFrameCache::shared().removeAll();
        eng::TextureCache::shared().removeAll();
        eng::TextureCache::shared().setPathResolver(nullptr);
        eng::ResourceResolver::setPathResolver(nullptr);
        auto* files = eng::FileUtils::shared();
        files->setResourceRoot(savedRoot_);
        files->setSearchPaths(savedPaths_);
    }

    void SetUp() override {
        // A derived fixture that overrides SetUp() must call this one, or `model` stays null.
        model = GameModel::sharedInstance();
        audio_->takeStarted();
    }

    // A running scene holding one counting screen.
    CountingScreen* runScreen() {
        eng::Scene* scene = eng::Scene::create();
        CountingScreen* screen = CountingScreen::create();
        scene->addChild(screen);
        eng::Director::shared().runWithScene(scene);
        // Lets the scene enter, so the screen is ready for input on return. The scene owns the
        // screen, and the pointer is good while that scene lives.
        frame();
        return screen;
    }

    // One frame of 1/60 s on the virtual clock.
    void frame() {
        // The clock moves first, so code that reads it during the step sees the time of the new
        // frame.
        eng::Clock::shared().advance(kFrame);
        eng::Director::shared().stepFrame(kFrame);
    }
    void wait(float seconds) {
        // Rounds up to whole frames: 0.02 s runs two, 0 runs none. Near a time limit, keep a
        // margin of a frame or more.
        for (float t = 0; t < seconds; t += kFrame) frame();
    }
    void down(eng::Vec2 p) {
        // All touch helpers use the same id, so they act as a single finger. Each call costs one
        // frame, which makes a tap two frames long.
        eng::TouchDispatcher::shared().queueBegan(1, p);
        frame();
    }
    void move(eng::Vec2 p) {
        eng::TouchDispatcher::shared().queueMoved(1, p);
        frame();
    }
    void up(eng::Vec2 p) {
        eng::TouchDispatcher::shared().queueEnded(1, p);
        frame();
    }
    void tap(eng::Vec2 p) {
        down(p);
        up(p);
    }
    void backKey() {
        eng::Director::shared().queueBackKey();
        frame();
    }
    // The effect files started since the last call.
    std::vector<std::string> sounds() { return audio_->takeStarted(); }
    // Whether the effect started since the last sounds() (which this call is).
    bool played(SE_ID id) {
        // Empties the record, so asking for a second effect right after this finds nothing. Use
        // sounds() once to check several.
        const std::vector<std::string> s = sounds();
        return std::find(s.begin(), s.end(), se(id)) != s.end();
    }
    // The player holds n of a material kind, obtained at least once.
    void own(int kind, int n) {
        Item2* items = model->getGame2()->getItem2();
        items->setNum(kind, n);
        items->obtained(kind);
    }
    static std::string se(SE_ID id) { return GameModel::fileForSE(id); }

    // Has to be declared before `host` and `audio_`, which are initialised from it in declaration
    // order.
    TestSandbox sandbox{TestSandbox::Scope::Game, TestSandbox::kDefaultEpoch, 1234};
    RecordingHostBridge& host = sandbox.host;
    GameModel* model = nullptr;

private:
    eng::RecordingAudio* audio_ = &sandbox.audio();
    // Static, because the suite functions have no fixture object. Derived suites share these two
    // strings of state, which works as suites run one after another.
    static inline std::string savedRoot_;
    static inline std::vector<std::string> savedPaths_;
};
