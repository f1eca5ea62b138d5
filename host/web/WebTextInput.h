// Text entry in the page: SDL's text input events (the browser's keyboard and input method) for the game's edit boxes.
#pragma once

#include <SDL.h>

#include "platform/SdlTextEventSource.h"

// Installed by the page's game while it runs. Typing, backspace and return go to the edit box
// being edited; while one edits, letters do not also press the play controls, and Esc still
// goes back. The browser places its own input method, so the edit box's place is not passed on.
class WebTextInput : public eng::SdlTextEventSource {
public:
    WebTextInput() : SdlTextEventSource({SDLK_ESCAPE}) {}

protected:
    void platformSetRect(const eng::Rect&) override {}
};
