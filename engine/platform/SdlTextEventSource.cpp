// Text entry through SDL's text input events: committed text, the input method's pre-edit text, backspace and return.
#include "platform/SdlTextEventSource.h"

#include <SDL.h>

#include <algorithm>

namespace eng {

// Linear search over the key codes given at construction; an empty list lets no key through.
bool SdlTextEventSource::passes(int key) const {
    return std::find(passKeys_.begin(), passKeys_.end(), key) != passKeys_.end();
}

bool SdlTextEventSource::handleEvent(const SDL_Event& e) {
    if (!isActive()) return false;
    switch (e.type) {
    case SDL_TEXTINPUT:
        // The commit replaces the pre-edit text, so that is emptied first and the listener never
        // holds both.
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
        // With SDLK_ESCAPE in the list, Escape returns false and reaches the game, while a letter
        // returns true; its character arrives separately as SDL_TEXTINPUT.
        return !passes(e.key.keysym.sym);
    case SDL_KEYUP: return !passes(e.key.keysym.sym);
    default: return false;
    }
}

void SdlTextEventSource::platformStart() { SDL_StartTextInput(); }

void SdlTextEventSource::platformStop() { SDL_StopTextInput(); }

} // namespace eng
