// Text entry through SDL's text input events: committed text, the input method's pre-edit text, backspace and return.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/TextInputSource.h"

union SDL_Event;

namespace eng {

// For hosts whose keyboard and input method reach the game as SDL events. While an edit box is
// being edited, every key event is taken (typing must not also press the play controls bound
// to letters) except those of the keys given at construction, which still reach the game.
// Hosts say where the edit box is (platformSetRect).
class SdlTextEventSource : public TextInputSource {
public:
    // `passKeys` are SDL key codes (SDLK_...).
    explicit SdlTextEventSource(std::initializer_list<int> passKeys) : passKeys_(passKeys) {}

    // True when the event was text input's (and has been delivered): the game must not see it.
    bool handleEvent(const SDL_Event& event);

protected:
    void platformStart() override;
    void platformStop() override;

private:
    bool passes(int key) const;

    std::vector<int> passKeys_;
};

} // namespace eng
