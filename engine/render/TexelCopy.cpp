// A 1:1 blended or added copy of a lockable SDL texture laid straight onto a software surface, with SDL's pixels.
#include "render/TexelCopy.h"

#include <SDL.h>

#include <algorithm>

#include "render/TexelBlend.h"

namespace eng {

bool copyTexelsOnto(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Texture* texture, const SDL_Rect& from,
                    const SDL_Rect& to, const std::vector<PixelRect>& region, const SDL_Color& color, bool add) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    SDL_RenderFlush(renderer); // what was drawn before goes down first
    for (const PixelRect& r : region) {
        const int x0 = std::max({r.x0, to.x, 0}), x1 = std::min({r.x1, to.x + to.w, surface->w});
        const int y0 = std::max({r.y0, to.y, 0}), y1 = std::min({r.y1, to.y + to.h, surface->h});
        if (x1 <= x0 || y1 <= y0) continue;
        const auto* in =
            static_cast<const uint8_t*>(pixels) + long(from.y + (y0 - to.y)) * pitch + long(from.x + (x0 - to.x)) * 4;
        auto* out = static_cast<uint8_t*>(surface->pixels) + long(y0) * surface->pitch + long(x0) * 4;
        copyTexelsArgb8888(out, surface->pitch, in, pitch, x1 - x0, y1 - y0, color.r, color.g, color.b, color.a, add);
    }
    SDL_UnlockTexture(texture);
    return true;
}

} // namespace eng
