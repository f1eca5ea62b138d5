// Text entry on the desktop: SDL text input with the system's input method (IME) composition.
#include "SdlTextInput.h"

#include <SDL.h>

#include <cmath>

#include "core/Director.h"

bool SdlTextInput::handleEvent(const SDL_Event& e) {
    if (!isActive()) return false;
    switch (e.type) {
    case SDL_TEXTINPUT:
        deliverComposition("");
        deliverText(e.text.text);
        return true;
    case SDL_TEXTEDITING:
        deliverComposition(e.edit.text);
        return true;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_BACKSPACE) {
            deliverBackspace();
            return true;
        }
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
            deliverReturn();
            return true;
        }
        // Typing must not also press the play controls bound to letters; Esc still goes back.
        return e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_F12;
    case SDL_KEYUP:
        return e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_F12;
    default: return false;
    }
}

void SdlTextInput::platformStart() { SDL_StartTextInput(); }

void SdlTextInput::platformStop() { SDL_StopTextInput(); }

void SdlTextInput::platformSetRect(const eng::Rect& r) {
    // The IME wants window coordinates (y down); design points are y up.
    const eng::Director& d = eng::Director::shared();
    eng::Rect vp = d.getViewportPixels();
    float s = d.getScale();
    SDL_Rect rect;
    rect.x = int(std::lround(vp.minX() + r.minX() * s));
    rect.y = int(std::lround(vp.minY() + (d.getWinSize().height - r.maxY()) * s));
    rect.w = int(std::lround(r.size.width * s));
    rect.h = int(std::lround(r.size.height * s));
    SDL_SetTextInputRect(&rect);
}
