// A launched game on the virtual clock for the fight, result and how-to screen tests.
#pragma once

#include "RecordingHostBridge.h"

#include "app/GameApplication.h"
#include "audio/RecordingAudio.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/TouchDispatcher.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "platform/FileUtils.h"
#include "platform/InputBindings.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "store/KeyValueStore.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The game is launched as on a 960 x 640 screen and the intro is played through, so the
// sprite sheets, texts and sounds are those of the built resource root; then the test opens
// its screen directly. Randomness is seeded, so every run is the same.
class NormalScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        writable_ = ::testing::TempDir() + "normal-screens-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(writable_);
        eng::FileUtils::shared()->setWritablePath(writable_);
        eng::Director::shared().setFrameSize(eng::Size(960, 640));
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        runFor(2.5); // the intro, up to the (empty) title
        GameUtility::setSeed(7);
        model = GameModel::sharedInstance();
    }

    void TearDown() override {
        eng::Director::shared().reset();
        // A capture handed over but never shown is the slot's to drop.
        if (model && model->getGame2()->getCaptureSprite()) {
            model->getGame2()->getCaptureSprite()->release();
            model->getGame2()->setCaptureSprite(nullptr);
        }
        eng::FileUtils::shared()->setWritablePath("");
    }

    static void frame() {
        eng::Clock::shared().advance(1.0 / 60);
        eng::Director::shared().stepFrame(1 / 60.f);
    }
    static void runFrames(long n) {
        for (long i = 0; i < n; ++i) frame();
    }
    static void runFor(double seconds) { runFrames(std::lround(seconds * 60)); }
    // Steps until `done` holds (true) or `limit` seconds have passed (false).
    template <class F> static bool runUntil(F done, double limit) {
        for (long i = 0, n = std::lround(limit * 60); i < n; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    static eng::Scene* running() { return eng::Director::shared().getRunningScene(); }
    // The first layer of class T in the running scene.
    template <class T> static T* layerOf() {
        eng::Scene* s = running();
        if (!s) return nullptr;
        for (eng::Node* child : s->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }
    // Opens the scene at once (no transition) and lets it enter.
    static void open(eng::Scene* scene) {
        eng::Director::shared().replaceScene(scene);
        frame();
    }

    static void down(int id, float x, float y) { eng::TouchDispatcher::shared().queueBegan(id, {x, y}); }
    static void up(int id, float x, float y) { eng::TouchDispatcher::shared().queueEnded(id, {x, y}); }
    static void tap(float x, float y) {
        down(0, x, y);
        frame();
        up(0, x, y);
        frame();
    }

    // The effect files started since the last call.
    std::vector<std::string> effects() {
        std::vector<std::string> out;
        const auto& calls = audio_->calls();
        for (size_t i = seenCalls_; i < calls.size(); ++i)
            if (calls[i].op == "playEffect") out.push_back(calls[i].file);
        seenCalls_ = calls.size();
        return out;
    }
    static int count(const std::vector<std::string>& files, SE_ID id) {
        int n = 0;
        for (const auto& f : files) n += f == GameModel::fileForSE(id);
        return n;
    }

    TestSandbox sandbox{TestSandbox::Scope::Game, 1800000000.0};
    GameApplication app;
    RecordingHostBridge& host = sandbox.host;
    eng::RecordingAudio* audio_ = &sandbox.audio();
    GameModel* model = nullptr;
    std::string writable_;

private:
    size_t seenCalls_ = 0;
};
