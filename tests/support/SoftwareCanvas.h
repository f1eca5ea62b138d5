// A surface drawn by SDL's software renderer, for tests that hold our own pixel paths against SDL's.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace testsupport {

// A well-mixed 32-bit hash: test pixels and texels that differ in every channel.
inline uint32_t mix(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    return v ^ (v >> 16);
}

// The ARGB8888 pixel (x, y) of an unlocked 32-bit surface.
inline uint32_t& at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// An ARGB8888 surface with a software renderer drawing on it, both freed with it.
struct Canvas {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Canvas(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Canvas() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // Every channel of every pixel different, alpha too.
    void paint(uint32_t seed) {
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x) at(surface, x, y) = mix(uint32_t(y * 7919 + x) ^ seed);
    }
};

// A w x h streaming ARGB8888 texture of `r` holding texel(x, y), or null when SDL cannot make it.
template <class Texel> SDL_Texture* streamingTexture(SDL_Renderer* r, int w, int h, Texel texel) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!t) return nullptr;
    void* p = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &p, &pitch) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(p) + y * pitch)[x] = uint32_t(texel(x, y));
    SDL_UnlockTexture(t);
    return t;
}

} // namespace testsupport
