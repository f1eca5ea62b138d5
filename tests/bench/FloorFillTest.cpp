// The floor's in-memory blended fill: SDL's own software fill's pixels, by every loop, for every alpha and byte.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../bench/FloorFill.h"

namespace {

// Pixel x of row y: across 256 pixels every channel takes every byte value, each in its own order.
uint32_t pattern(int x, int y) {
    const uint32_t v = uint32_t(x + 37 * y) & 0xffu;
    return ((v * 13u + 5u) & 0xffu) << 24 | ((v * 7u) & 0xffu) << 16 | (255u - v) << 8 | v;
}

struct Frame {
    SDL_Surface* surface = nullptr;
    Frame(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                static_cast<uint32_t*>(surface->pixels)[size_t(y) * size_t(surface->pitch / 4) + size_t(x)] =
                    pattern(x, y);
    }
    ~Frame() { SDL_FreeSurface(surface); }
    uint32_t at(int x, int y) const {
        return static_cast<const uint32_t*>(surface->pixels)[size_t(y) * size_t(surface->pitch / 4) + size_t(x)];
    }
};

// SDL's software renderer filling `rect` of `frame` with the colour blended, as the game's frames do.
void sdlFill(Frame& frame, const SDL_Rect& rect, SDL_Color c) {
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(frame.surface);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(r, &rect);
    SDL_RenderFlush(r);
    SDL_DestroyRenderer(r);
}

TEST(FloorFillTest, EveryLoopGivesSdlsBlendedFillForEveryAlphaAndByteAndNothingOutside) {
    std::vector<FloorFill::Path> paths{FloorFill::Path::Best, FloorFill::Path::Plain, FloorFill::Path::Sse2};
    if (FloorFill::hasAvx2()) paths.push_back(FloorFill::Path::Avx2);
    // Rows of 259 pixels starting one pixel in: every loop's tail is used, and the stores are unaligned.
    const int w = 262, h = 3;
    const SDL_Rect block{1, 1, 259, 1};
    const SDL_Color colours[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {200, 17, 99, 0}};
    for (FloorFill::Path path : paths)
        for (const SDL_Color& colour : colours)
            for (int a = 0; a < 256; ++a) {
                SDL_Color c = colour;
                c.a = uint8_t(a);
                Frame want(w, h), got(w, h);
                sdlFill(want, block, c);
                FloorFill::blend(static_cast<uint8_t*>(got.surface->pixels) + block.y * got.surface->pitch +
                                     block.x * 4,
                                 got.surface->pitch, block.w, block.h, c.r, c.g, c.b, c.a, path);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (want.at(x, y) != got.at(x, y)) {
                            FAIL() << "loop " << int(path) << ", colour " << int(c.r) << "," << int(c.g) << ","
                                   << int(c.b) << " at alpha " << a << ": pixel (" << x << ", " << y << ") of 0x"
                                   << std::hex << pattern(x, y) << " is 0x" << got.at(x, y) << ", SDL gives 0x"
                                   << want.at(x, y);
                        }
            }
}

} // namespace
