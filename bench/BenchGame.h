// The game launched headless for a benchmark from its build tree's resources: virtual clock, memory store, recorded sound, a 1136 x 640 software renderer, the intro played.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "ResourceRoot.h"

#include "app/GameApplication.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "platform/FileUtils.h"
#include "render/Renderer.h"
#include "render/SdlRenderer.h"
#include "store/KeyValueStore.h"

// One per benchmark program (the engine's singletons are process-wide). Frames advance the
// virtual clock by exactly 1/60 s; they are drawn only while draw(true).
class BenchGame {
public:
    static constexpr double kFrameBudgetMs = 1000.0 / 60;

    BenchGame() {
        // The resources beside the program, as the desktop game finds them (or PINDOL_RESOURCES),
        // so a bench runs the same from any folder.
        std::string error;
        const std::string root = ResourceRoot::find(error);
        if (root.empty()) std::fprintf(stderr, "bench: %s\n", error.c_str());
        else eng::FileUtils::shared()->setResourceRoot(root);
        eng::Clock::shared().useVirtual(1800000000.0);
        eng::KeyValueStore::setShared(eng::makeMemoryStore());
        eng::AudioEngine::setShared(std::make_unique<eng::RecordingAudio>());
        eng::Director::shared().reset();
        eng::Director::shared().setFrameSize(eng::Size(1136, 640));
        renderer_ = eng::SdlRenderer::createHeadless(1136, 640, eng::Director::shared().getWinSize());
        eng::Renderer::setCurrent(renderer_.get());
        app_.applicationDidFinishLaunching();
        renderer_->setDesignSize(eng::Director::shared().getWinSize());
    }
    ~BenchGame() {
        eng::Director::shared().setRenderer(nullptr);
        eng::Director::shared().reset();
        eng::Renderer::setCurrent(nullptr);
        GameModel::purgeForTests();
        eng::AudioEngine::setShared(nullptr);
        eng::KeyValueStore::setShared(nullptr);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    static void frame() {
        eng::Clock::shared().advance(1.0 / 60);
        eng::Director::shared().stepFrame(1 / 60.f);
    }
    static void run(int frames) {
        for (int i = 0; i < frames; ++i) frame();
    }
    void draw(bool on) { eng::Director::shared().setRenderer(on ? renderer_.get() : nullptr); }

private:
    std::unique_ptr<eng::SdlRenderer> renderer_;
    GameApplication app_;
};
