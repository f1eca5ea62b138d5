// Turns the window's events (mouse, fingers, keys, game controllers, window changes) into the game's input.
#include "EventTranslator.h"

#include "GameHost.h"
#include "SdlTextInput.h"
#include "core/Director.h"
#include "render/SdlRenderer.h"

namespace {

// Controller buttons share the held-key sets with keyboard keys (which are never negative).
constexpr int kPadSource = -1000;

eng::Vec2 toDesign(float px, float py) { return eng::Director::shared().frameToDesign({px, py}); }

} // namespace

EventTranslator::~EventTranslator() {
    for (auto& kv : pads_) SDL_GameControllerClose(kv.second);
}

void EventTranslator::handle(const SDL_Event& e) {
    // While an edit box edits, typing goes to it (Backspace erases rather than going back).
    if (game_.textInput_ && game_.textInput_->handleEvent(e)) return;
    switch (e.type) {
    case SDL_QUIT: eng::Director::shared().end(); break;
    case SDL_WINDOWEVENT: windowChanged(e.window); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP: mouse(e); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: finger(e.tfinger); break;
    case SDL_KEYDOWN:
        if (e.key.repeat) break;
        // Alt+Enter is full screen whatever the key bindings say.
        if ((e.key.keysym.mod & KMOD_ALT) && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER))
            game_.toggleFullscreen();
        else game_.handleKeyboard(e.key.keysym.sym, true);
        break;
    case SDL_KEYUP: game_.handleKeyboard(e.key.keysym.sym, false); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: controllerDevice(e.cdevice); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: controllerButton(e.cbutton); break;
    default: break;
    }
}

void EventTranslator::windowChanged(const SDL_WindowEvent& e) {
    if (e.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        game_.windowResized(e.data1, e.data2);
        eng::Director::shared().setFrameSize(eng::Size(float(e.data1), float(e.data2)));
        int pw, ph;
        if (game_.renderer_ && SDL_GetRendererOutputSize(game_.renderer_->sdlRenderer(), &pw, &ph) == 0)
            game_.renderer_->setOutputSize(pw, ph);
    } else if (e.event == SDL_WINDOWEVENT_MINIMIZED) {
        game_.enterBackground();
    } else if (e.event == SDL_WINDOWEVENT_RESTORED) {
        game_.enterForeground();
    } else if (e.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        game_.focusChanged(false);
    } else if (e.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        game_.focusChanged(true);
    }
}

void EventTranslator::mouse(const SDL_Event& e) {
    // Touch screens also send mouse events made from their touches; those come as fingers.
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = true;
            auto p = toDesign(float(e.button.x), float(e.button.y));
            game_.touchDown(0, p.x, p.y);
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID) {
            auto p = toDesign(float(e.motion.x), float(e.motion.y));
            game_.touchMove(0, p.x, p.y);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = false;
            auto p = toDesign(float(e.button.x), float(e.button.y));
            game_.touchUp(0, p.x, p.y);
        }
        break;
    default: break;
    }
}

int EventTranslator::freeFingerId() const {
    auto held = [&](int v) {
        for (auto& kv : fingers_)
            if (kv.second == v) return true;
        return false;
    };
    int id = 1;
    while (held(id)) ++id;
    return id;
}

void EventTranslator::finger(const SDL_TouchFingerEvent& e) {
    int w = 0, h = 0;
    if (game_.window_) SDL_GetWindowSize(game_.window_, &w, &h);
    auto p = toDesign(e.x * float(w), e.y * float(h));
    if (e.type == SDL_FINGERDOWN) {
        // As on a phone, a new finger takes the smallest id not held, so ids stay small and
        // never reach the held keys' ids. A finger seen down again keeps its id (the
        // dispatcher ends its lost touch).
        auto known = fingers_.find(e.fingerId);
        const int id = known != fingers_.end() ? known->second : freeFingerId();
        fingers_[e.fingerId] = id;
        game_.touchDown(id, p.x, p.y);
        return;
    }
    auto it = fingers_.find(e.fingerId);
    if (it == fingers_.end()) return;
    const int id = it->second;
    if (e.type == SDL_FINGERMOTION) {
        game_.touchMove(id, p.x, p.y);
    } else {
        game_.touchUp(id, p.x, p.y);
        fingers_.erase(it);
    }
}

void EventTranslator::controllerDevice(const SDL_ControllerDeviceEvent& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.which))
            pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
        return;
    }
    auto it = pads_.find(e.which);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
}

void EventTranslator::controllerButton(const SDL_ControllerButtonEvent& e) {
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    // With two controllers, the one connected later plays the second side's A and B; each
    // controller's buttons are sources of their own, so one letting go never frees the other's.
    const bool second = pads_.size() >= 2 && e.which != pads_.begin()->first;
    const int source = kPadSource - e.button - 100 * int(e.which);
    switch (e.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: game_.holdKey(eng::BoundKey::Left, source, down); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: game_.holdKey(eng::BoundKey::Right, source, down); break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: game_.holdKey(eng::BoundKey::Up, source, down); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: game_.holdKey(eng::BoundKey::Down, source, down); break;
    case SDL_CONTROLLER_BUTTON_A: game_.holdKey(second ? eng::BoundKey::P2A : eng::BoundKey::A, source, down); break;
    case SDL_CONTROLLER_BUTTON_B: game_.holdKey(second ? eng::BoundKey::P2B : eng::BoundKey::B, source, down); break;
    case SDL_CONTROLLER_BUTTON_BACK:
        if (down) eng::Director::shared().queueBackKey();
        break;
    default: break;
    }
}
