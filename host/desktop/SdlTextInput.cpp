// Text entry on the desktop: SDL text input with the system's input method (IME) composition.
#include "SdlTextInput.h"

#include <SDL.h>

#include <cmath>

#include "core/Director.h"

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
