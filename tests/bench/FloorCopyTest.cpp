// The floor's in-memory blended copy: SDL's own software copy's pixels, by every loop, for every alpha and byte.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "../../bench/FloorCopy.h"

namespace {

// Source pixel (x, y): alphas that change from pixel to pixel (clear, opaque and between side
// by side), and over 256 rows every alpha with every byte in each colour channel.
uint32_t source(int x, int y) {
    const uint32_t v = uint32_t(x) & 0xffu, a = (uint32_t(y) + 3u * uint32_t(x)) & 0xffu;
    return a << 24 | ((v * 7u + uint32_t(y)) & 0xffu) << 16 | (255u - v) << 8 | v;
}

// Destination pixel (x, y) of round k: the bytes under each source byte change from round to round.
uint32_t destination(int x, int y, int k) {
    const uint32_t v = uint32_t(x * (2 * k + 1) + 31 * y + 59 * k);
    return ((v * 3u) & 0xffu) << 24 | ((v * 5u + 17u) & 0xffu) << 16 | ((v * 11u) & 0xffu) << 8 | (v & 0xffu);
}

TEST(FloorCopyTest, EveryLoopGivesSdlsBlendedCopyForEveryAlphaAndByteAndNothingOutside) {
    std::vector<FloorCopy::Path> paths{FloorCopy::Path::Best, FloorCopy::Path::Plain};
    if (FloorCopy::hasAvx2()) paths.push_back(FloorCopy::Path::Avx2);
    // 259 source pixels a row, copied one pixel in from the destination's edge: the loops'
    // tails are used and the rows are not aligned.
    const int sw = 259, sh = 256, dw = sw + 3, dh = sh + 2;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(src, nullptr);
    std::vector<uint32_t> pixels(size_t(sw) * size_t(sh));
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            pixels[size_t(y) * size_t(sw) + size_t(x)] = source(x, y);
            static_cast<uint32_t*>(src->pixels)[size_t(y) * size_t(src->pitch / 4) + size_t(x)] = source(x, y);
        }
    for (int k = 0; k < 8; ++k) {
        SDL_Surface* want = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(want, nullptr);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                static_cast<uint32_t*>(want->pixels)[size_t(y) * size_t(want->pitch / 4) + size_t(x)] =
                    destination(x, y, k);
        std::vector<uint32_t> start(static_cast<uint32_t*>(want->pixels),
                                    static_cast<uint32_t*>(want->pixels) + size_t(dh) * size_t(want->pitch / 4));
        // SDL's software renderer copying the texture 1:1, blended, unmodulated, as the frames do.
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(want);
        ASSERT_NE(r, nullptr) << SDL_GetError();
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, src);
        ASSERT_NE(t, nullptr) << SDL_GetError();
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        const SDL_Rect to{1, 1, sw, sh};
        SDL_RenderCopy(r, t, nullptr, &to);
        SDL_RenderFlush(r);
        SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        for (FloorCopy::Path path : paths) {
            std::vector<uint32_t> got = start;
            const int pitch = want->pitch;
            FloorCopy::blend(reinterpret_cast<uint8_t*>(got.data()) + pitch + 4, pitch, pixels.data(), sw, sw, sh,
                             path);
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x) {
                    const uint32_t g = got[size_t(y) * size_t(pitch / 4) + size_t(x)];
                    const uint32_t w = static_cast<uint32_t*>(want->pixels)[size_t(y) * size_t(pitch / 4) + size_t(x)];
                    if (g != w) {
                        SDL_FreeSurface(want);
                        SDL_FreeSurface(src);
                        FAIL() << "loop " << int(path) << ", round " << k << ": pixel (" << x << ", " << y << ") is 0x"
                               << std::hex << g << ", SDL gives 0x" << w;
                    }
                }
        }
        SDL_FreeSurface(want);
    }
    SDL_FreeSurface(src);
}

} // namespace
