// Text entry on the desktop: SDL text input with the system's input method (IME) composition.
#pragma once

#include <SDL.h>

#include "platform/SdlTextEventSource.h"

// Installed by the windowed host. SDL delivers committed text and the IME's pre-edit text as
// events; handleEvent turns them into the engine's text-input calls. While typing, Esc still
// goes back and F12 still takes a screenshot; the IME's window follows the edit box.
class SdlTextInput : public eng::SdlTextEventSource {
public:
    SdlTextInput() : SdlTextEventSource({SDLK_ESCAPE, SDLK_F12}) {}

protected:
    void platformSetRect(const eng::Rect& designRect) override;
};
