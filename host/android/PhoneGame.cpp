// The game as a phone activity runs it: created on its directories and surface, stepped frame by frame, fed touches and the app's comings and goings.
#include "PhoneGame.h"

#include <algorithm>

#include "PhoneTextInput.h"
#include "audio/AudioEngine.h"
#include "audio/PullMixerAudio.h"
#include "base/Log.h"
#include "common/HostBridge.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/TouchDispatcher.h"
#include "platform/TextInputSource.h"
#include "render/GlesRenderer.h"
#include "render/SdlRenderer.h"

PhoneGame::PhoneGame(std::unique_ptr<HostBridge> bridge, std::function<void(bool)> keyboard)
    : bridge_(std::move(bridge)), text_(std::make_unique<PhoneTextInput>(std::move(keyboard))) {}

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
    // The phone's audio callback pulls the mixed sound (audioOutput()).
    auto audio = std::make_unique<eng::PullMixerAudio>();
    audio_ = audio->output();
    eng::AudioEngine::setShared(std::move(audio));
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
    eng::TextInputSource::setShared(text_.get());

    if (!session_.launch()) {
        destroy();
        return false;
    }
    renderer_->setDesignSize(director.getWinSize());
    if (surface_) surface_->setDesignSize(director.getWinSize());
    return true;
}

void PhoneGame::setSurfaceSize(int width, int height) {
    if (!created_ || width <= 0 || height <= 0) return;
    eng::Director::shared().setFrameSize(eng::Size(float(width), float(height)));
    renderer_->setOutputSize(width, height);
    if (surface_) surface_->setOutputSize(width, height);
}

void PhoneGame::useRenderer(eng::Renderer* r) {
    eng::Renderer::setCurrent(r);
    eng::Director::shared().setRenderer(r == renderer_.get() ? nullptr : r);
}

bool PhoneGame::surfaceCreated(int width, int height) {
    if (!created_ || width <= 0 || height <= 0) return false;
    // A surface made again comes with a new context: the old renderer's objects died with the
    // old one, and its names may already mean something else in the new one.
    if (surface_) surface_->contextLost();
    useRenderer(renderer_.get());
    surface_.reset();
    setSurfaceSize(width, height);
    surface_ = eng::GlesRenderer::create(width, height, eng::Director::shared().getWinSize());
    if (!surface_) {
        eng::logError("cannot draw into the surface with GLES2; frames stay off screen");
        return false;
    }
    useRenderer(surface_.get());
    return true;
}

void PhoneGame::surfaceLost() {
    if (!surface_) return;
    surface_->contextLost();
    useRenderer(renderer_.get());
    surface_.reset();
}

void PhoneGame::textInserted(const std::string& utf8) {
    if (created_) text_->deliverText(utf8);
}

void PhoneGame::textComposing(const std::string& utf8) {
    if (created_) text_->deliverComposition(utf8);
}

void PhoneGame::textDeleteBackward() {
    if (created_) text_->deliverBackspace();
}

void PhoneGame::textReturn() {
    if (created_) text_->deliverReturn();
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
    if (surface_) return GameSession::saveFrame(*surface_, path, error);
    return GameSession::saveFrame(*renderer_, path, error);
}

bool PhoneGame::hasEnded() const { return eng::Director::shared().hasEnded(); }

void PhoneGame::destroy() {
    if (!created_) return;
    created_ = false;
    session_.close();
    eng::TextInputSource::setShared(nullptr);
    eng::Renderer::setCurrent(nullptr);
    eng::Director::shared().setRenderer(nullptr);
    // The surface's context is the host's: the renderer is destroyed while it is current (the
    // host destroys the game from its GL thread) or its objects are already gone with it.
    surface_.reset();
    renderer_.reset();
}
