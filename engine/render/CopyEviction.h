// The rule the renderer's caches of prepared copies make room by: what this frame and the last have not drawn goes first.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace eng {

// Destroys every entry of `copies` (a map whose values hold `sdl`, `bytes` and `lastUsed`, the
// frame it was last drawn in) not drawn in `frame` or the one before, taking its bytes off
// `bytes`. Copies a zooming camera or a falling sprite leave behind go; the ones on screen stay.
template <class Map> void dropCopiesNotDrawnSince(Map& copies, uint64_t frame, size_t& bytes) {
    for (auto old = copies.begin(); old != copies.end();) {
        if (old->second.lastUsed + 1 >= frame) {
            ++old;
            continue;
        }
        SDL_DestroyTexture(old->second.sdl);
        bytes -= old->second.bytes;
        old = copies.erase(old);
    }
}

} // namespace eng
