// Text entry in the page: SDL's text input events (the browser's keyboard and input method) for the game's edit boxes.
#pragma once

#include "platform/TextInputSource.h"

union SDL_Event;

// Installed by the page's game while it runs. Typing, backspace and return go to the edit box
// being edited; while one edits, letters do not also press the play controls.
class WebTextInput : public eng::TextInputSource {
public:
    // True when the event was text input (and has been delivered).
    bool handleEvent(const SDL_Event& event);

protected:
    void platformStart() override;
    void platformStop() override;
    void platformSetRect(const eng::Rect&) override {}
};
