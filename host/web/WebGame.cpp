// The game in a browser page: one frame per animation frame, the page's input, its canvas and its saved files.
#include "WebGame.h"

#include <emscripten.h>

#include <algorithm>

#include "WebHost.h"
#include "WebTextInput.h"
#include "audio/AudioEngine.h"
#include "audio/SdlMixerAudio.h"
#include "base/Log.h"
#include "common/HostBridge.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/TouchDispatcher.h"
#include "platform/TextInputSource.h"
#include "render/SdlRenderer.h"
#include "store/KeyValueStore.h"

namespace {

// Asks the page to copy changed saved files to IndexedDB (host/web/js/pre.js).
EM_JS(void, webSyncSave, (), {
    if (Module.pindolSyncSave) Module.pindolSyncSave();
});

} // namespace

// Runs the game inside a page: start opens storage, then sets up sound, the host, the window, the
// renderer and text input before launching the session, and shutdown takes them down. Each frame
// drains SDL's events first, so input is queued before the director steps, and then asks the page
// to copy the saves. Mouse, fingers and bound keys all become touches with an id, in design
// points. started_ guards the life cycle, so a second start or shutdown has no effect.
WebGame::WebGame() = default;

WebGame::~WebGame() { shutdown(); }

bool WebGame::start(const std::string& resourceRoot, const std::string& saveDir, int width, int height) {
    if (started_) return true;
    // Set before anything can fail: shutdown returns at once when this is false, and the failure
    // paths below count on it to undo what was built.
    started_ = true;
    const std::string writable = session_.openStorage(resourceRoot, saveDir);
    if (writable.empty()) {
        shutdown();
        return false;
    }
    eng::AudioEngine::setShared(std::make_unique<eng::SdlMixerAudio>());
    host_ = std::make_unique<WebHost>(writable, "");
    HostBridge::setShared(host_.get());

    // Touches come as fingers and the mouse as the mouse; neither is made from the other.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        eng::logError(std::string("cannot use the canvas: ") + SDL_GetError());
        shutdown();
        return false;
    }
    window_ = SDL_CreateWindow("pindol", 0, 0, std::max(1, width), std::max(1, height),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    eng::Director& director = eng::Director::shared();
    director.setFrameSize(eng::Size(float(width), float(height)));
    renderer_ = window_ ? eng::SdlRenderer::createForWindow(window_, director.getWinSize()) : nullptr;
    if (!renderer_) {
        eng::logError(std::string("cannot draw on the canvas: ") + SDL_GetError());
        shutdown();
        return false;
    }
    director.setRenderer(renderer_.get());
    eng::Renderer::setCurrent(renderer_.get());
    // SDL can switch text input on by itself when video starts, so it is turned off here.
    SDL_StopTextInput();
    textInput_ = std::make_unique<WebTextInput>();
    eng::TextInputSource::setShared(textInput_.get());

    if (!session_.launch()) {
        shutdown();
        return false;
    }
    // Passed again because launch may have changed the design size since the renderer was made.
    renderer_->setDesignSize(director.getWinSize());
    resized(width, height);
    // Taken after launch, so loading time does not count towards the first frame's step.
    lastFrame_ = emscripten_get_now();
    webSyncSave(); // a store made or moved aside at start is kept too
    return true;
}

void WebGame::shutdown() {
    if (!started_) return;
    started_ = false;
    // The session closes while the renderer, text input and host still exist, and the sync follows
    // so that what closing saved is copied too.
    session_.close();
    webSyncSave();
    // The shared pointer is cleared before its object is destroyed; the renderer below gets the
    // same order, and is released before the window it draws to.
    eng::TextInputSource::setShared(nullptr);
    textInput_.reset();
    eng::Renderer::setCurrent(nullptr);
    eng::Director::shared().setRenderer(nullptr);
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    host_.reset();
}

bool WebGame::hasEnded() const { return eng::Director::shared().hasEnded(); }

void WebGame::frame() {
    if (!started_) return;
    const double now = emscripten_get_now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    float dt = float((now - lastFrame_) / 1000.0);
    lastFrame_ = now;
    // After a three-second stall the game moves on by 0.25 s instead of jumping 3 s, and a clock
    // that steps back gives 0 rather than a negative step.
    dt = std::clamp(dt, 0.0f, 0.25f);
    if (visible_ && !hasEnded()) {
        eng::Director::shared().stepFrame(dt);
        // frames_ counts steps, not calls, so it stands still while the page is hidden. Notices
        // are looked at when it is a multiple of 30, notifications when it reaches a multiple of
        // 60.
        if (frames_ % 30 == 0) showStoreNotice();
        if (++frames_ % 60 == 0 && host_) host_->deliverDueNotifications();
    }
    // A commit made this frame goes to IndexedDB now, not at some later moment.
    webSyncSave();
    // Milliseconds spent in this call, events and sync included. Once kFrameWorkKept samples are
    // waiting, new ones are dropped until takeFrameWork empties the list.
    if (frameWork_.size() < kFrameWorkKept) frameWork_.push_back(float(emscripten_get_now() - now));
}

std::vector<float> WebGame::takeFrameWork() {
    std::vector<float> out;
    out.swap(frameWork_);
    return out;
}

void WebGame::setVisible(bool visible) {
    if (!started_ || visible == visible_) return;
    visible_ = visible;
    if (visible) {
        session_.enterForeground();
        // Without this the first visible frame could count time spent hidden, up to the 0.25 s
        // limit.
        lastFrame_ = emscripten_get_now();
    } else {
        session_.enterBackground(); // the game saves what leaving saves
        webSyncSave();
    }
}

void WebGame::showStoreNotice() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    const std::string notice = store ? store->notice() : std::string();
    if (notice == shownNotice_) return;
    shownNotice_ = notice;
    // Forgetting the text after a failed attempt makes the next check see a difference and try
    // again. An empty notice is remembered too, so the same text can show again after it has
    // cleared.
    if (!notice.empty() && !GameSession::showNotice(notice)) shownNotice_.clear(); // no screen yet: later
}

void WebGame::resized(int width, int height) {
    eng::Director::shared().setFrameSize(eng::Size(float(width), float(height)));
    // Touches use the window's size, but drawing needs real pixels: on a screen with two pixels
    // per unit, an 800 by 600 window has a 1600 by 1200 output.
    int pw = 0, ph = 0;
    if (renderer_ && SDL_GetRendererOutputSize(renderer_->sdlRenderer(), &pw, &ph) == 0)
        renderer_->setOutputSize(pw, ph);
}

void WebGame::designToCanvas(float x, float y, float& cx, float& cy) const {
    eng::Vec2 p = eng::Director::shared().designToFrame({x, y});
    cx = p.x;
    cy = p.y;
}

void WebGame::handle(const SDL_Event& e) {
    // Text input sees each event first, and one it takes goes no further, so it does not also
    // drive the game.
    if (textInput_ && textInput_->handleEvent(e)) return;
    auto toDesign = [](float x, float y) { return eng::Director::shared().frameToDesign({x, y}); };
    auto& touches = eng::TouchDispatcher::shared();
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized(e.window.data1, e.window.data2);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // SDL marks mouse events made from touches with SDL_TOUCH_MOUSEID; skipping them keeps a
        // finger from counting twice.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = true;
            touches.queueBegan(0, toDesign(float(e.button.x), float(e.button.y)));
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion counts only between a press and its release, so touch 0 does not move without
        // having begun.
        if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
            touches.queueMoved(0, toDesign(float(e.motion.x), float(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = false;
            touches.queueEnded(0, toDesign(float(e.button.x), float(e.button.y)));
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: finger(e.tfinger); break;
    case SDL_KEYDOWN:
        // Auto-repeat is dropped, so a key held down makes one press.
        if (!e.key.repeat) keyboard(e.key.keysym.sym, true);
        break;
    case SDL_KEYUP: keyboard(e.key.keysym.sym, false); break;
    default: break;
    }
}

void WebGame::finger(const SDL_TouchFingerEvent& e) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Finger positions are fractions of the window: 0.5 across an 800-wide window is 400.
    const eng::Vec2 p = eng::Director::shared().frameToDesign({e.x * float(w), e.y * float(h)});
    auto& touches = eng::TouchDispatcher::shared();
    if (e.type == SDL_FINGERDOWN) {
        // As on a phone, a new finger takes the smallest id from 1 not held (the mouse is 0).
        auto known = fingers_.find(e.fingerId);
        // With ids 1 and 3 held, a new finger gets 2. A finger already in the map keeps its id.
        int id = 1;
        if (known != fingers_.end()) {
            id = known->second;
        } else {
            auto held = [&](int v) {
                return std::any_of(fingers_.begin(), fingers_.end(), [v](auto& kv) { return kv.second == v; });
            };
            while (held(id)) ++id;
        }
        fingers_[e.fingerId] = id;
        touches.queueBegan(id, p);
        return;
    }
    auto it = fingers_.find(e.fingerId);
    // A move or lift of a finger whose press was not recorded has no id and is ignored.
    if (it == fingers_.end()) return;
    if (e.type == SDL_FINGERMOTION) {
        touches.queueMoved(it->second, p);
    } else {
        touches.queueEnded(it->second, p);
        // Frees the id for the next finger.
        fingers_.erase(it);
    }
}

void WebGame::key(eng::BoundKey k, bool pressed) {
    auto& bindings = eng::InputBindings::shared();
    const int id = eng::InputBindings::touchIdFor(k);
    if (!bindings.isBound(k)) {
        // A key can lose its binding while held. Its release then cancels the touch, which would
        // otherwise stay down; a press without a binding does nothing.
        if (!pressed) eng::TouchDispatcher::shared().queueCancelled(id, {0, 0});
        return;
    }
    const eng::Vec2 p = bindings.pointFor(k);
    if (pressed) eng::TouchDispatcher::shared().queueBegan(id, p);
    else eng::TouchDispatcher::shared().queueEnded(id, p);
}

void WebGame::holdKey(eng::BoundKey k, int source, bool pressed) {
    // Two keyboard keys can drive one bound key, such as Left and A, so the key code goes along as
    // the source. A touch is queued only when change returns true.
    if (heldKeys_.change(k, source, pressed)) key(k, pressed);
}

void WebGame::keyboard(SDL_Keycode sym, bool pressed) {
    // The desktop's keys: arrows or WASD, Z and X, K and L for the second player, Esc or Backspace.
    switch (sym) {
    case SDLK_LEFT:
    case SDLK_a: holdKey(eng::BoundKey::Left, sym, pressed); break;
    case SDLK_RIGHT:
    case SDLK_d: holdKey(eng::BoundKey::Right, sym, pressed); break;
    case SDLK_UP:
    case SDLK_w: holdKey(eng::BoundKey::Up, sym, pressed); break;
    case SDLK_DOWN:
    case SDLK_s: holdKey(eng::BoundKey::Down, sym, pressed); break;
    case SDLK_z: holdKey(eng::BoundKey::A, sym, pressed); break;
    case SDLK_x: holdKey(eng::BoundKey::B, sym, pressed); break;
    case SDLK_k: holdKey(eng::BoundKey::P2A, sym, pressed); break;
    case SDLK_l: holdKey(eng::BoundKey::P2B, sym, pressed); break;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        if (pressed) eng::Director::shared().queueBackKey();
        break;
    default: break;
    }
}
