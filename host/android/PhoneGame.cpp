// The game as a phone activity runs it: created on its directories and surface, stepped frame by frame, fed touches and the app's comings and goings.
#include "PhoneGame.h"

#include <algorithm>

#include "common/HostBridge.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "base/Log.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/TouchDispatcher.h"
#include "render/SdlRenderer.h"

PhoneGame::PhoneGame(std::unique_ptr<HostBridge> bridge) : bridge_(std::move(bridge)) {}

PhoneGame::~PhoneGame() { destroy(); }

bool PhoneGame::create(const std::string& writableDir, const std::string& assetRoot, int width, int height,
                       std::optional<double> virtualEpoch) {
    if (created_) return false;
    if (width <= 0 || height <= 0 || writableDir.empty() || assetRoot.empty()) {
        eng::logError("the game needs a writable directory, an asset root and a surface");
        return false;
    }
    created_ = true;
    if (virtualEpoch) eng::Clock::shared().useVirtual(*virtualEpoch);
    else eng::Clock::shared().useReal();
    if (session_.openStorage(assetRoot, writableDir).empty()) {
        session_.close();
        return false;
    }
    // The phone's sound back end is its own port; until then the game keeps its music state
    // without playing it.
    eng::AudioEngine::setShared(std::make_unique<eng::RecordingAudio>());
    HostBridge::setShared(bridge_.get());

    eng::Director& director = eng::Director::shared();
    director.setFrameSize(eng::Size(float(width), float(height)));
    renderer_ = eng::SdlRenderer::createHeadless(width, height, director.getWinSize());
    if (!renderer_) {
        eng::logError("cannot create the off-screen renderer");
        destroy();
        return false;
    }
    director.setRenderer(nullptr);
    eng::Renderer::setCurrent(renderer_.get());

    if (!session_.launch()) {
        destroy();
        return false;
    }
    renderer_->setDesignSize(director.getWinSize());
    return true;
}

void PhoneGame::setSurfaceSize(int width, int height) {
    if (!created_ || width <= 0 || height <= 0) return;
    eng::Director::shared().setFrameSize(eng::Size(float(width), float(height)));
    renderer_->setOutputSize(width, height);
}

bool PhoneGame::step(float seconds) {
    if (!created_ || hasEnded()) return false;
    // NaN fails both comparisons and becomes 0 as well.
    if (!(seconds > 0.0f)) seconds = 0.0f;
    seconds = std::min(seconds, 0.25f); // after a stall, do not jump the game ahead
    eng::Clock::shared().advance(seconds);
    eng::Director::shared().stepFrame(seconds);
    return !hasEnded();
}

void PhoneGame::touch(TouchPhase phase, int id, float x, float y) {
    if (!created_) return;
    const eng::Vec2 p = eng::Director::shared().frameToDesign({x, y});
    eng::TouchDispatcher& touches = eng::TouchDispatcher::shared();
    switch (phase) {
    case TouchPhase::Began: touches.queueBegan(id, p); break;
    case TouchPhase::Moved: touches.queueMoved(id, p); break;
    case TouchPhase::Ended: touches.queueEnded(id, p); break;
    case TouchPhase::Cancelled: touches.queueCancelled(id, p); break;
    }
}

void PhoneGame::backKey() {
    // With the touches at the start of the next frame, so it comes after a tap made before it.
    if (created_) eng::Director::shared().queueBackKey();
}

void PhoneGame::pause() {
    if (created_) session_.enterBackground();
}

void PhoneGame::resume() {
    if (created_) session_.enterForeground();
}

bool PhoneGame::saveFrame(const std::string& path, std::string& error) {
    if (!created_ || !renderer_) {
        error = "the game is not running";
        return false;
    }
    return GameSession::saveFrame(*renderer_, path, error);
}

bool PhoneGame::hasEnded() const { return eng::Director::shared().hasEnded(); }

void PhoneGame::destroy() {
    if (!created_) return;
    created_ = false;
    session_.close();
    eng::Renderer::setCurrent(nullptr);
    eng::Director::shared().setRenderer(nullptr);
    renderer_.reset();
}
