// Runs the game on the desktop: in a window on the real clock, or headless on a virtual clock.
#include "GameHost.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "DesktopHost.h"
#include "EventTranslator.h"
#include "ResourceRoot.h"
#include "ScaledAudio.h"
#include "SdlTextInput.h"
#include "StopSignal.h"
#include "action/ActionManager.h"
#include "app/NodeDescription.h"
#include "app/StoreDescription.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "audio/SdlMixerAudio.h"
#include "base/Log.h"
#include "common/ScreenRegistry.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/TouchDispatcher.h"
#include "platform/FileUtils.h"
#include "platform/TextInputSource.h"
#include "render/SdlRenderer.h"
#include "scene/Scene.h"
#include "store/KeyValueStore.h"
#include "widgets/FocusNavigator.h"

namespace {

// Brings the game's shared services up in a fixed order, drives frames through them and takes them
// down again. start() sets up clock, storage, audio, host services and rendering before it
// launches the game on them; a step that fails goes through shutdown(), as does the destructor.
// Afterwards runWindow() steps with measured time, or a caller steps with advanceFrames() at a
// fixed 1/60 s; both meet in stepOneFrame(). Touches, including those made from keys, are only
// queued, so they need a following frame to take effect. The JSON methods report the resulting
// state.
constexpr float kFrame = 1.0f / 60.0f;
// Headless runs without --clock start at a fixed moment so that runs repeat exactly.
constexpr double kDefaultVirtualEpoch = 1798761600.0; // 2027-01-01 00:00:00 UTC

} // namespace

GameHost::GameHost(const Options& options) : options_(options) {}

GameHost::~GameHost() { shutdown(); }

bool GameHost::start() {
    if (started_) return true;
    // From here on shutdown() undoes whatever got set up, also when a step below fails.
    started_ = true;
    eng::Clock& clock = eng::Clock::shared();
    if (options_.headless) clock.useVirtual(options_.clock ? *options_.clock : kDefaultVirtualEpoch);

    resources_ = options_.resources;
    std::string missing;
    if (resources_.empty()) resources_ = ResourceRoot::find(missing);
    if (resources_.empty()) {
        eng::logError(missing);
        shutdown();
        return false;
    }
    const std::string writable = session_.openStorage(resources_, options_.saveDir);
    if (writable.empty()) {
        shutdown();
        return false;
    }

    // The desktop's settings: a window uses the player's file, a headless run only the one it is given.
    settingsPath_ = options_.settingsPath;
    if (settingsPath_.empty() && !options_.headless) settingsPath_ = DesktopSettings::defaultPath();
    if (!settingsPath_.empty()) {
        std::vector<std::string> problems;
        settings_.load(settingsPath_, &problems);
        for (const std::string& p : problems) eng::logWarn("settings: " + p);
    }
    if (!options_.headless && !options_.frameGiven) {
        options_.frameWidth = settings_.windowWidth;
        options_.frameHeight = settings_.windowHeight;
    }
    fullscreen_ = !options_.headless && (options_.fullscreen || settings_.fullscreen);

    std::unique_ptr<eng::AudioEngine> sound;
    if (options_.headless) sound = std::make_unique<eng::RecordingAudio>();
    else sound = std::make_unique<eng::SdlMixerAudio>();
    auto scaled = std::make_unique<ScaledAudio>(std::move(sound));
    audio_ = scaled.get();
    audio_->setScales(settings_.musicVolume / 100.0f, settings_.effectsVolume / 100.0f);
    eng::AudioEngine::setShared(std::move(scaled));

    host_ = std::make_unique<DesktopHost>(writable, options_.lang);
    host_->setOpenUrlsForReal(!options_.headless);
    HostBridge::setShared(host_.get());

    if (!setUpRendering()) {
        shutdown();
        return false;
    }

    if (!options_.start.empty()) {
        if (!ScreenRegistry::has(options_.start)) {
            std::string known;
            for (auto& n : ScreenRegistry::names()) known += (known.empty() ? "" : ", ") + n;
            eng::logError("unknown screen '" + options_.start + "'; screens: " + (known.empty() ? "none" : known));
            shutdown();
            return false;
        }
        ScreenRegistry::setStartScreen(options_.start);
    }

    if (!session_.launch()) {
        shutdown();
        return false;
    }
    // Launch fitted the design canvas to the frame; the renderer draws that canvas from now on.
    renderer_->setDesignSize(eng::Director::shared().getWinSize());
    return true;
}

bool GameHost::setUpRendering() {
    eng::Director& director = eng::Director::shared();
    director.setFrameSize(eng::Size(float(options_.frameWidth), float(options_.frameHeight)));
    if (options_.headless) {
        // The software renderer needs no video device; frames are drawn only for shots.
        renderer_ = eng::SdlRenderer::createHeadless(options_.frameWidth, options_.frameHeight, director.getWinSize());
        if (!renderer_) {
            eng::logError("cannot create the headless renderer");
            return false;
        }
        director.setRenderer(nullptr);
        eng::Renderer::setCurrent(renderer_.get());
        return true;
    }
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        eng::logError(std::string("cannot open a window: ") + SDL_GetError() +
                      " (run with --headless --script FILE to play without a display)");
        return false;
    }
    sdlVideo_ = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("pindol", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.frameWidth,
                               options_.frameHeight, flags);
    if (!window_) {
        eng::logError(std::string("cannot create the window: ") + SDL_GetError());
        return false;
    }
    // The window manager's icon, from the icon set the desktop entry uses.
    if (SDL_Surface* icon = IMG_Load((resources_ + "/icons/hicolor/64x64/apps/pindol.png").c_str())) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    renderer_ = eng::SdlRenderer::createForWindow(window_, director.getWinSize());
    if (!renderer_) {
        eng::logError("cannot create a renderer for the window");
        return false;
    }
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    director.setFrameSize(eng::Size(float(w), float(h)));
    director.setRenderer(renderer_.get());
    eng::Renderer::setCurrent(renderer_.get());
    SDL_StopTextInput(); // SDL starts with text input on; edit boxes turn it on when they edit
    textInput_ = std::make_unique<SdlTextInput>();
    eng::TextInputSource::setShared(textInput_.get());
    return true;
}

void GameHost::shutdown() {
    if (!started_) return;
    started_ = false;
    if (settingsDirty_) saveSettings();
    eng::FocusNavigator::shared().reset();
    session_.close();
    audio_ = nullptr; // gone with the session's sound engine
    eng::TextInputSource::setShared(nullptr);
    textInput_.reset();
    eng::Renderer::setCurrent(nullptr);
    eng::Director::shared().setRenderer(nullptr);
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    sdlVideo_ = false;
}

void GameHost::showStoreNotice() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    const std::string notice = store ? store->notice() : std::string();
    if (notice == shownNotice_) return;
    shownNotice_ = notice;
    // Headless, the store's own log line says it; a window shows it once in the game's notice.
    if (notice.empty() || options_.headless) return;
    if (!GameSession::showNotice(notice)) shownNotice_.clear(); // no screen to show it on yet: try again later
}

bool GameHost::hasEnded() const { return eng::Director::shared().hasEnded(); }

void GameHost::stepOneFrame(float dt) {
    eng::Director::shared().stepFrame(dt);
    eng::FocusNavigator::shared().refresh();
    if (frames_ % 30 == 0) showStoreNotice();
    // Notifications are checked about once a second of game time.
    if (++frames_ % 60 == 0 && host_) host_->deliverDueNotifications();
}

void GameHost::advanceFrames(long frames) {
    // A stop signal cuts a long wait short; the driver then ends the run.
    for (long i = 0; i < frames && !hasEnded() && !pendingStopSignal(); ++i) {
        // Time moves before the frame runs, so code reading the clock during the frame sees a
        // moment that agrees with the dt it is given.
        eng::Clock::shared().advance(kFrame);
        stepOneFrame(kFrame);
        // Headless frames are otherwise drawn only for shots; a measuring run draws them all.
        if (options_.headless && options_.drawEveryFrame && renderer_ && !hasEnded())
            eng::Director::shared().drawScene(*renderer_);
    }
}

// Rounds to whole frames: 0.5 s gives 30 frames, 0.01 s gives 0.6 and so one frame, and 0.005 s
// gives 0.3 and so none.
void GameHost::advanceSeconds(double seconds) { advanceFrames(std::lround(seconds * 60.0)); }

void GameHost::touchDown(int id, float x, float y) { eng::TouchDispatcher::shared().queueBegan(id, {x, y}); }
void GameHost::touchMove(int id, float x, float y) { eng::TouchDispatcher::shared().queueMoved(id, {x, y}); }
void GameHost::touchUp(int id, float x, float y) { eng::TouchDispatcher::shared().queueEnded(id, {x, y}); }

void GameHost::key(eng::BoundKey k, bool pressed) {
    auto& bindings = eng::InputBindings::shared();
    if (pressed && bindings.empty()) {
        // A screen with no pad or keys of its own: the arrows (d-pad) move the menu focus and
        // A presses the focused button.
        using Dir = eng::FocusNavigator::Direction;
        eng::FocusNavigator& focus = eng::FocusNavigator::shared();
        switch (k) {
        case eng::BoundKey::Left: focus.move(Dir::Left); return;
        case eng::BoundKey::Right: focus.move(Dir::Right); return;
        case eng::BoundKey::Up: focus.move(Dir::Up); return;
        case eng::BoundKey::Down: focus.move(Dir::Down); return;
        case eng::BoundKey::A: focus.press(); return;
        default: break;
        }
    }
    bindings.deliver(k, pressed);
}

void GameHost::pressFocused() {
    // The fight's and battle's own keys stay theirs.
    if (eng::InputBindings::shared().empty()) eng::FocusNavigator::shared().press();
}

void GameHost::backKey() { eng::Director::shared().dispatchBackKey(); }

void GameHost::enterBackground() {
    // Repeated calls end here, so the session hears of each change once. Stopping on a signal
    // relies on this when a script has already sent the game to the background.
    if (background_) return;
    background_ = true;
    session_.enterBackground();
}

void GameHost::enterForeground() {
    if (!background_) return;
    background_ = false;
    session_.enterForeground();
}

bool GameHost::shot(const std::string& path, std::string& error) {
    if (!renderer_) {
        error = "no renderer";
        return false;
    }
    // drawScene makes the whole frame; a window keeps a copy of it only when asked to.
    renderer_->setFrameCapture(true);
    const bool saved = GameSession::saveFrame(*renderer_, path, error);
    renderer_->setFrameCapture(false);
    return saved;
}

nlohmann::json GameHost::sceneJson() const {
    eng::Scene* scene = eng::Director::shared().getRunningScene();
    return {{"scene", scene ? describeNode(scene) : nlohmann::json(nullptr)}};
}

nlohmann::json GameHost::storeJson() const { return {{"store", describeStore()}}; }

nlohmann::json GameHost::soundsJson() {
    nlohmann::json list = nlohmann::json::array();
    if (eng::AudioEngine* audio = eng::AudioEngine::shared())
        for (auto& f : audio->takeStarted()) list.push_back(f);
    return {{"sounds", list}};
}

nlohmann::json GameHost::hostJson() { return {{"host", host_ ? host_->takeCalls() : nlohmann::json::array()}}; }

void GameHost::holdKey(eng::BoundKey k, int source, bool pressed) {
    if (heldKeys_.change(k, source, pressed)) key(k, pressed);
}

void GameHost::handleKeyboard(int sdlKey, bool pressed) {
    // The settings map physical keys to actions; the game's eight keys act as held touches.
    const std::optional<DesktopAction> action = settings_.actionFor(sdlKey);
    if (!action) return;
    if (const std::optional<eng::BoundKey> bound = DesktopSettings::boundKeyFor(*action)) {
        holdKey(*bound, sdlKey, pressed);
        return;
    }
    if (!pressed) return;
    switch (*action) {
    case DesktopAction::Back:
        // With the touches at the start of the next frame, so it comes after a tap made before it.
        eng::Director::shared().queueBackKey();
        break;
    case DesktopAction::Press: pressFocused(); break;
    case DesktopAction::VolumeDown: changeVolume(-10); break;
    case DesktopAction::VolumeUp: changeVolume(10); break;
    case DesktopAction::Fullscreen: toggleFullscreen(); break;
    case DesktopAction::Screenshot: {
        // Numbered after the shots already there, from this run or earlier ones.
        std::string path;
        do {
            path =
                eng::FileUtils::shared()->getWritablePath() + "screenshot-" + std::to_string(++shotCounter_) + ".png";
        } while (std::filesystem::exists(path));
        std::string error;
        if (shot(path, error)) eng::logInfo("screenshot written to " + path);
        else eng::logError("screenshot failed: " + error);
        break;
    }
    default: break;
    }
}

void GameHost::saveSettings() {
    settingsDirty_ = false;
    if (settingsPath_.empty()) return;
    std::string error;
    if (!settings_.save(settingsPath_, &error)) eng::logWarnOnce("settings-save", "settings: " + error);
}

void GameHost::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (window_ && SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        eng::logWarn(std::string("cannot change full screen: ") + SDL_GetError());
    settings_.fullscreen = fullscreen_;
    saveSettings();
}

void GameHost::changeVolume(int percent) {
    settings_.musicVolume = std::clamp(settings_.musicVolume + percent, 0, 100);
    settings_.effectsVolume = std::clamp(settings_.effectsVolume + percent, 0, 100);
    if (audio_) audio_->setScales(settings_.musicVolume / 100.0f, settings_.effectsVolume / 100.0f);
    eng::logInfo("volume: music " + std::to_string(settings_.musicVolume) + "%, effects " +
                 std::to_string(settings_.effectsVolume) + "%");
    saveSettings();
}

void GameHost::focusChanged(bool focused) {
    if (!focused) {
        if (settings_.muteWhenUnfocused && audio_) audio_->setMuted(true);
        if (settings_.pauseWhenUnfocused && !background_) {
            focusPaused_ = true;
            enterBackground();
        }
        return;
    }
    if (audio_) audio_->setMuted(false);
    if (focusPaused_) {
        focusPaused_ = false;
        enterForeground();
    }
}

void GameHost::windowResized(int width, int height) {
    if (fullscreen_ || width <= 0 || height <= 0) return;
    if (width == settings_.windowWidth && height == settings_.windowHeight) return;
    settings_.windowWidth = width;
    settings_.windowHeight = height;
    settingsDirty_ = true; // written when the game closes, not on every step of a drag
}

int GameHost::runWindow() {
    using clock = std::chrono::steady_clock;
    // Local to this function, so its controllers are closed on return, before a later shutdown()
    // quits the controller subsystem.
    EventTranslator events(*this);
    auto last = clock::now();
    while (!hasEnded()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) events.handle(e);
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        // Updated in the background as well, so time spent there is not added to the first frame
        // after coming back.
        last = now;
        if (dt > 0.25f) dt = 0.25f; // after a stall, do not jump the game ahead
        if (!background_) stepOneFrame(dt);
        else SDL_Delay(50);
        // Without vsync (the software renderer) do not spin faster than 60 frames a second.
        float spent = std::chrono::duration<float>(clock::now() - now).count();
        // The delay is cut to whole milliseconds: after 4 ms of work about 12.67 ms remain and it
        // sleeps 12. After the 50 ms background pause nothing remains, so it is skipped.
        if (spent < 1.0f / 60.0f) SDL_Delay(Uint32((1.0f / 60.0f - spent) * 1000.0f));
    }
    return 0;
}
