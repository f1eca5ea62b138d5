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

// One way of copying: SDL's blend mode and modulation, and the floor's copy said to match it.
struct Case {
    SDL_BlendMode mode;
    SDL_Color mod;
};

// Copies the source pattern 1:1 one pixel in from the edge of destinations of eight patterns,
// by SDL's software renderer and by the floor's loop `path`, and compares every pixel.
void compareWithSdl(const Case& c, FloorCopy::Path path) {
    // 259 source pixels a row: the loops' tails are used, and the rows are not aligned.
    const int sw = 259, sh = 256, dw = sw + 3, dh = sh + 2;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(src, nullptr);
    std::vector<uint32_t> pixels(size_t(sw) * size_t(sh));
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            pixels[size_t(y) * size_t(sw) + size_t(x)] = source(x, y);
            static_cast<uint32_t*>(src->pixels)[size_t(y) * size_t(src->pitch / 4) + size_t(x)] = source(x, y);
        }
    const bool plain =
        c.mode == SDL_BLENDMODE_BLEND && c.mod.r == 255 && c.mod.g == 255 && c.mod.b == 255 && c.mod.a == 255;
    for (int k = 0; k < 8; ++k) {
        SDL_Surface* want = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(want, nullptr);
        const int pitch = want->pitch;
        auto* wanted = static_cast<uint32_t*>(want->pixels);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) wanted[size_t(y) * size_t(pitch / 4) + size_t(x)] = destination(x, y, k);
        std::vector<uint32_t> got(wanted, wanted + size_t(dh) * size_t(pitch / 4));
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(want);
        ASSERT_NE(r, nullptr) << SDL_GetError();
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, src);
        ASSERT_NE(t, nullptr) << SDL_GetError();
        SDL_SetTextureBlendMode(t, c.mode);
        SDL_SetTextureColorMod(t, c.mod.r, c.mod.g, c.mod.b);
        SDL_SetTextureAlphaMod(t, c.mod.a);
        const SDL_Rect to{1, 1, sw, sh};
        SDL_RenderCopy(r, t, nullptr, &to);
        SDL_RenderFlush(r);
        SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        uint8_t* at = reinterpret_cast<uint8_t*>(got.data()) + pitch + 4;
        if (plain) FloorCopy::blend(at, pitch, pixels.data(), sw, sw, sh, path);
        else
            FloorCopy::blendModulated(at, pitch, pixels.data(), sw, sw, sh, c.mod.r, c.mod.g, c.mod.b, c.mod.a,
                                      c.mode == SDL_BLENDMODE_ADD, path);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const uint32_t g = got[size_t(y) * size_t(pitch / 4) + size_t(x)];
                const uint32_t w = wanted[size_t(y) * size_t(pitch / 4) + size_t(x)];
                if (g != w) {
                    SDL_FreeSurface(want);
                    SDL_FreeSurface(src);
                    FAIL() << "round " << k << ": pixel (" << x << ", " << y << ") is 0x" << std::hex << g
                           << ", SDL gives 0x" << w;
                }
            }
        SDL_FreeSurface(want);
    }
    SDL_FreeSurface(src);
}

TEST(FloorCopyTest, EveryLoopGivesSdlsCopyForEveryAlphaAndByteAndNothingOutside) {
    std::vector<FloorCopy::Path> paths{FloorCopy::Path::Best, FloorCopy::Path::Plain};
    if (FloorCopy::hasAvx2()) paths.push_back(FloorCopy::Path::Avx2);
    const Case cases[] = {
        {SDL_BLENDMODE_BLEND, {255, 255, 255, 255}}, // SDL's per-pixel alpha blitter
        {SDL_BLENDMODE_BLEND, {255, 255, 255, 128}}, // the rest, its generic one
        {SDL_BLENDMODE_BLEND, {200, 17, 99, 255}},   {SDL_BLENDMODE_BLEND, {0, 255, 128, 37}},
        {SDL_BLENDMODE_ADD, {255, 255, 255, 255}},   {SDL_BLENDMODE_ADD, {90, 200, 255, 180}},
    };
    for (const Case& c : cases)
        for (FloorCopy::Path path : paths) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << int(c.mode) << ", modulation " << int(c.mod.r) << "," << int(c.mod.g) << ","
                         << int(c.mod.b) << "," << int(c.mod.a) << ", loop " << int(path));
            compareWithSdl(c, path);
            if (HasFatalFailure()) return;
        }
}

} // namespace
