// Text entry in the page: SDL's text input events (the browser's keyboard and input method) for the game's edit boxes.
#include "WebTextInput.h"

#include <SDL.h>

bool WebTextInput::handleEvent(const SDL_Event& e) {
    if (!isActive()) return false;
    switch (e.type) {
    case SDL_TEXTINPUT:
        deliverComposition("");
        deliverText(e.text.text);
        return true;
    case SDL_TEXTEDITING: deliverComposition(e.edit.text); return true;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_BACKSPACE) {
            deliverBackspace();
            return true;
        }
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
            deliverReturn();
            return true;
        }
        return e.key.keysym.sym != SDLK_ESCAPE;
    case SDL_KEYUP: return e.key.keysym.sym != SDLK_ESCAPE;
    default: return false;
    }
}

void WebTextInput::platformStart() { SDL_StartTextInput(); }

void WebTextInput::platformStop() { SDL_StopTextInput(); }
