// Text entry on the desktop: SDL text input with the system's input method (IME) composition.
#pragma once

#include "platform/TextInputSource.h"

union SDL_Event;

// Installed by the windowed host. SDL delivers committed text and the IME's pre-edit text as
// events; handleEvent turns them into the engine's text-input calls.
class SdlTextInput : public eng::TextInputSource {
public:
    // Returns true when the event was text input (and has been delivered).
    bool handleEvent(const SDL_Event& event);

protected:
    void platformStart() override;
    void platformStop() override;
    void platformSetRect(const eng::Rect& designRect) override;
};
