// Turned sprites laid straight onto the headless surface: byte for byte the pixels of SDL's triangles put down and copied blended.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/TexelBlend.h"
#include "render/TurnedSpriteCache.h"
#include "support/SoftwareCanvas.h"

using namespace eng;

namespace {

using testsupport::at;
using testsupport::Canvas;
using testsupport::mix;
using testsupport::streamingTexture;

const SDL_Color kTints[] = {
    {255, 255, 255, 255}, // untinted: SDL's per-pixel alpha blitter
    {255, 255, 255, 128}, // alpha only
    {255, 255, 255, 1},   {200, 120, 40, 255}, {30, 250, 90, 77}, {0, 0, 0, 255}, {255, 254, 255, 255},
};

TEST(TurnedBlendTest, TexelBlendGivesSdlsBlendedCopyForEveryAlphaAndTint) {
    // Alpha runs along x through every value in the first rows, and in runs of clear, solid and
    // every value after (whole groups of four of one kind); the colours change on every texel;
    // 259 wide so the four-pixel steps, the tail and odd starts are all met.
    constexpr int kW = 259, kH = 6;
    Canvas sdlSide(kW, kH);
    ASSERT_TRUE(sdlSide.renderer);
    SDL_Texture* tex = streamingTexture(sdlSide.renderer, kW, kH, [](int x, int y) {
        const int run = (x / 9) % 3;
        const uint32_t a = y < 3 || run == 2 ? uint32_t(x % 256) : run == 0 ? 0u : 255u;
        return (a << 24) | (mix(uint32_t(x * 31 + y)) & 0xffffffu);
    });
    ASSERT_TRUE(tex);
    void* texPixels = nullptr;
    int texPitch = 0;
    ASSERT_EQ(SDL_LockTexture(tex, nullptr, &texPixels, &texPitch), 0);
    std::vector<uint32_t> texels(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        std::memcpy(&texels[size_t(y) * kW], static_cast<uint8_t*>(texPixels) + y * texPitch, kW * 4);
    SDL_UnlockTexture(tex);
    std::vector<uint32_t> ours(size_t(kW) * kH);
    for (const SDL_Color& c : kTints) {
        SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
                     std::to_string(c.a));
        sdlSide.paint(c.r * 3u + c.a);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) ours[size_t(y) * kW + size_t(x)] = at(sdlSide.surface, x, y);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopy(sdlSide.renderer, tex, nullptr, nullptr);
        SDL_RenderFlush(sdlSide.renderer);
        for (int y = 0; y < kH; ++y)
            blendTexelsArgb8888(&ours[size_t(y) * kW], &texels[size_t(y) * kW], kW, c.r, c.g, c.b, c.a);
        int mismatches = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (ours[size_t(y) * kW + size_t(x)] != at(sdlSide.surface, x, y) && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") " << std::hex << ours[size_t(y) * kW + size_t(x)]
                                  << " against SDL's " << at(sdlSide.surface, x, y);
        EXPECT_EQ(mismatches, 0);
    }
    SDL_DestroyTexture(tex);
}

struct TurnCase {
    float cx, cy;         // centre on the canvas, pixels
    float w, h, degrees;  // size on the canvas and turn
    float u0, v0, u1, v1; // the part of the image shown
    int order;            // which diagonal the two triangles share
    SDL_Color tint;
    SDL_Rect clip;                       // w = 0: the whole canvas
    const SDL_FPoint* corners = nullptr; // when set, the four corners as they are, in place of the above
};

std::string describe(const TurnCase& c) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "centre (%.2f,%.2f) %.2fx%.2f at %.1f deg, uv %.3f,%.3f-%.3f,%.3f order %d tint "
                  "%d,%d,%d,%d clip %d,%d %dx%d",
                  c.cx, c.cy, c.w, c.h, c.degrees, c.u0, c.v0, c.u1, c.v1, c.order, c.tint.r, c.tint.g, c.tint.b,
                  c.tint.a, c.clip.x, c.clip.y, c.clip.w, c.clip.h);
    return text;
}

TEST(TurnedBlendTest, LaidOnThroughTheScratchOrFromAKeptCopyGivesSdlsOwnPixelsByteForByte) {
    constexpr int kW = 160, kH = 120;
    // The reference is SDL's alone: its triangles put the texels down unblended on a clear
    // surface, which is then copied blended, as the scratch copy is.
    Canvas viaCopy(kW, kH), triangles(kW, kH), viaScratch(kW, kH), direct(kW, kH);
    ASSERT_TRUE(viaCopy.renderer && triangles.renderer && viaScratch.renderer && direct.renderer);
    // Colours on every texel, clear and solid areas, soft edges, and every alpha somewhere.
    auto texel = [](int x, int y) {
        const uint32_t h = mix(uint32_t(x * 131 + y));
        const uint32_t a = x == 18 ? 0 : (x < 3 || y < 2 || x > 33) ? (h >> 24) : (y > 12 ? 255u : (h >> 24) | 0x80u);
        return (a << 24) | (h & 0xffffffu);
    };
    SDL_Texture* image = streamingTexture(viaScratch.renderer, 37, 23, texel);
    SDL_Texture* imageOfTriangles = streamingTexture(triangles.renderer, 37, 23, texel);
    ASSERT_TRUE(image && imageOfTriangles);
    SDL_SetTextureBlendMode(imageOfTriangles, SDL_BLENDMODE_NONE);
    SDL_SetSurfaceBlendMode(triangles.surface, SDL_BLENDMODE_BLEND);

    std::vector<TurnCase> cases = {
        // Hand-picked: plain, steep, nearly upright, tiny, one pixel thin, past each edge.
        {80.3f, 60.6f, 60, 30, 23, 0, 0, 1, 1, 0, kTints[0], {0, 0, 0, 0}},
        {80, 60, 45, 45, 45, 0, 0, 1, 1, 1, kTints[3], {0, 0, 0, 0}},
        {70.5f, 50.5f, 80, 20, 0.4f, 0, 0, 1, 1, 0, kTints[1], {0, 0, 0, 0}},
        {40.2f, 30.7f, 1.6f, 1.3f, 33, 0, 0, 1, 1, 0, kTints[0], {0, 0, 0, 0}},
        {90.1f, 40.9f, 70, 1.2f, 12, 0, 0, 1, 1, 1, kTints[4], {0, 0, 0, 0}},
        {90.1f, 40.9f, 0.9f, 50, 71, 0, 0, 1, 1, 0, kTints[0], {0, 0, 0, 0}},
        {-8.4f, 50, 60, 40, 30, 0, 0, 1, 1, 0, kTints[0], {0, 0, 0, 0}},
        {165.3f, 20, 60, 40, 120, 0, 0, 1, 1, 1, kTints[2], {0, 0, 0, 0}},
        {50, -9.5f, 60, 40, 200, 0, 0, 1, 1, 0, kTints[0], {0, 0, 0, 0}},
        {60, 128.2f, 60, 40, 333, 0, 0, 1, 1, 1, kTints[5], {0, 0, 0, 0}},
        {80, 60, 90, 60, 17, 0.25f, 0.3f, 0.75f, 0.9f, 0, kTints[6], {60, 40, 25, 30}},
        {80, 60, 90, 60, 17, 0, 0, 1, 1, 0, kTints[0], {0, 0, 10, 10}},         // clip away from the sprite
        {80.4f, 60.2f, 1300, 1100, 21, 0, 0, 1, 1, 1, kTints[4], {0, 0, 0, 0}}, // huge: walked without fixed point
    };
    // And a seeded table over every dimension at once.
    uint32_t seed = 1;
    auto next = [&](float lo, float hi) {
        seed = mix(seed + 0x9e3779b9u);
        return lo + (hi - lo) * float(seed % 100000u) / 100000.0f;
    };
    for (int i = 0; i < 300; ++i) {
        TurnCase c;
        c.cx = next(-20, float(kW) + 20);
        c.cy = next(-20, float(kH) + 20);
        c.w = i % 7 == 0 ? next(0.8f, 3) : next(2, 90);
        c.h = i % 5 == 0 ? next(0.8f, 3) : next(2, 70);
        c.degrees = next(0, 360);
        c.u0 = i % 3 == 0 ? next(0, 0.5f) : 0;
        c.v0 = i % 3 == 0 ? next(0, 0.5f) : 0;
        c.u1 = i % 3 == 0 ? next(0.5f, 1) : 1;
        c.v1 = i % 3 == 0 ? next(0.5f, 1) : 1;
        c.order = i % 2;
        c.tint = kTints[i % (sizeof kTints / sizeof kTints[0])];
        c.clip = i % 4 == 0 ? SDL_Rect{int(next(0, 100)), int(next(0, 80)), int(next(5, 80)), int(next(5, 60))}
                            : SDL_Rect{0, 0, 0, 0};
        cases.push_back(c);
    }
    // Two triangles over one another (no game sprite does this, but the copy holds the second's
    // texel where both cover a pixel, and so must the direct path).
    static const SDL_FPoint kOverlapping[4] = {{10.2f, 10.7f}, {50.5f, 30.1f}, {30.3f, 40.2f}, {45.8f, 25.4f}};
    cases.push_back({0, 0, 0, 0, 0, 0, 0, 1, 1, 0, kTints[0], {0, 0, 0, 0}, kOverlapping});
    cases.push_back({0, 0, 0, 0, 0, 0, 0, 1, 1, 1, kTints[4], {20, 10, 25, 12}, kOverlapping});
    // Slivers: with their corners cut to whole pixels, both triangles can cover the same pixels.
    for (int i = 0; i < 120; ++i) {
        TurnCase c{next(10, 150), next(10, 110), next(4, 40), next(0.2f, 1.6f), next(-12, 12), 0, 0, 1, 1,
                   i % 2,         kTints[i % 3], {0, 0, 0, 0}};
        cases.push_back(c);
    }

    TurnedSpriteCache cache, keeping;
    cache.setBudget(size_t(64) << 20);
    keeping.setBudget(size_t(64) << 20);
    int drawn = 0, reused = 0;
    for (size_t n = 0; n < cases.size(); ++n) {
        const TurnCase& c = cases[n];
        SCOPED_TRACE("case " + std::to_string(n) + ": " + describe(c));
        const float rad = c.degrees * 3.14159265f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
        auto corner = [&](float lx, float ly, float u, float v) {
            SDL_Vertex vx;
            vx.position = {c.cx + lx * cs - ly * sn, c.cy + lx * sn + ly * cs};
            vx.color = c.tint;
            vx.tex_coord = {u, v};
            return vx;
        };
        SDL_Vertex v[4] = {corner(-c.w / 2, -c.h / 2, c.u0, c.v0), corner(c.w / 2, -c.h / 2, c.u1, c.v0),
                           corner(c.w / 2, c.h / 2, c.u1, c.v1), corner(-c.w / 2, c.h / 2, c.u0, c.v1)};
        if (c.corners)
            for (int k = 0; k < 4; ++k) v[k].position = c.corners[k];
        const int orders[2][6] = {{0, 1, 2, 2, 3, 0}, {0, 1, 3, 1, 2, 3}};
        const int* idx = orders[c.order];
        const SDL_Rect clip = c.clip.w ? c.clip : SDL_Rect{0, 0, kW, kH};

        viaCopy.paint(uint32_t(n));
        viaScratch.paint(uint32_t(n));
        direct.paint(uint32_t(n));
        SDL_FillRect(triangles.surface, nullptr, 0);
        SDL_Vertex white[4];
        for (int k = 0; k < 4; ++k) {
            white[k] = v[k];
            white[k].color = SDL_Color{255, 255, 255, 255};
        }
        SDL_RenderGeometry(triangles.renderer, imageOfTriangles, white, 4, idx, 6);
        SDL_RenderFlush(triangles.renderer);
        SDL_SetSurfaceColorMod(triangles.surface, c.tint.r, c.tint.g, c.tint.b);
        SDL_SetSurfaceAlphaMod(triangles.surface, c.tint.a);
        SDL_SetClipRect(viaCopy.surface, &clip);
        SDL_BlitSurface(triangles.surface, nullptr, viaCopy.surface, nullptr);

        const TurnedSpriteCache::Copy* copy =
            cache.scratch(viaScratch.renderer, image, v, idx, SDL_PIXELFORMAT_ARGB8888, n);
        ASSERT_NE(copy, nullptr);
        SDL_SetTextureBlendMode(copy->sdl, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(copy->sdl, c.tint.r, c.tint.g, c.tint.b);
        SDL_SetTextureAlphaMod(copy->sdl, c.tint.a);
        SDL_RenderSetClipRect(viaScratch.renderer, &clip);
        const SDL_Rect src{0, 0, copy->width, copy->height};
        const SDL_Rect dst{TurnedSpriteCache::placeX(*copy, v[0].position.x),
                           TurnedSpriteCache::placeY(*copy, v[0].position.y), copy->width, copy->height};
        SDL_RenderCopy(viaScratch.renderer, copy->sdl, &src, &dst);
        SDL_RenderFlush(viaScratch.renderer);

        ASSERT_TRUE(TurnedSpriteCache::blendOnto(image, v, idx, c.tint, static_cast<uint8_t*>(direct.surface->pixels),
                                                 direct.surface->pitch, kW, kH, clip.x, clip.y, clip.x + clip.w,
                                                 clip.y + clip.h));
        int differing = 0, changed = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t want = at(viaCopy.surface, x, y);
                changed += want != (mix(uint32_t(y * 7919 + x) ^ uint32_t(n)));
                for (SDL_Surface* ours : {viaScratch.surface, direct.surface})
                    if (at(ours, x, y) != want && ++differing <= 3)
                        ADD_FAILURE() << (ours == direct.surface ? "laid on" : "scratch copy") << ": pixel (" << x
                                      << "," << y << ") " << std::hex << at(ours, x, y) << " against SDL's " << want;
            }
        EXPECT_EQ(differing, 0);
        drawn += changed > 0;

        // A copy kept from the same shape drawn elsewhere first (a body falling by whole and
        // part pixels), when it is taken for this draw, gives this draw's own pixels.
        // Moves of a hair as well: a corner can cross into the next whole pixel by them.
        static const float kAcross[] = {0.03f, -0.04f, 0.11f, 0.5f, 0.0f}, kDown[] = {0.02f, -0.05f, 0.17f};
        SDL_Vertex elsewhere[4];
        for (int k = 0; k < 4; ++k) {
            elsewhere[k] = v[k];
            elsewhere[k].position.x += 37.0f + kAcross[n % 5];
            elsewhere[k].position.y -= 11.0f + kDown[n % 3];
        }
        TurnedSpriteCache::Key here, there;
        here.image = there.image = image;
        if (!TurnedSpriteCache::shapeOf(v, 4, idx, 6, here.shape) ||
            !TurnedSpriteCache::shapeOf(elsewhere, 4, idx, 6, there.shape) || here.shape != there.shape)
            continue;
        // Seen there, kept (filled) there the second time, then taken here.
        for (uint64_t f = 3 * n; f < 3 * n + 2; ++f)
            keeping.choose(viaScratch.renderer, image, there, elsewhere, idx, SDL_PIXELFORMAT_ARGB8888, f);
        const TurnedSpriteCache::Copy* kept =
            keeping.choose(viaScratch.renderer, image, here, v, idx, SDL_PIXELFORMAT_ARGB8888, 3 * n + 2).copy;
        if (!kept) continue;
        viaScratch.paint(uint32_t(n));
        SDL_SetTextureBlendMode(kept->sdl, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(kept->sdl, c.tint.r, c.tint.g, c.tint.b);
        SDL_SetTextureAlphaMod(kept->sdl, c.tint.a);
        const SDL_Rect keptSrc{0, 0, kept->width, kept->height};
        const SDL_Rect keptDst{TurnedSpriteCache::placeX(*kept, v[0].position.x),
                               TurnedSpriteCache::placeY(*kept, v[0].position.y), kept->width, kept->height};
        SDL_RenderCopy(viaScratch.renderer, kept->sdl, &keptSrc, &keptDst);
        SDL_RenderFlush(viaScratch.renderer);
        int keptDiffering = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (at(viaScratch.surface, x, y) != at(viaCopy.surface, x, y) && ++keptDiffering <= 3)
                    ADD_FAILURE() << "kept copy: pixel (" << x << "," << y << ") " << std::hex
                                  << at(viaScratch.surface, x, y) << " against SDL's " << at(viaCopy.surface, x, y);
        EXPECT_EQ(keptDiffering, 0);
        ++reused;
    }
    // The table is not vacuous: most cases put pixels down, and many reuse a kept copy.
    EXPECT_GT(drawn, int(cases.size()) * 2 / 3);
    EXPECT_GT(reused, int(cases.size()) / 6);
    keeping.clear();
    cache.clear();
    SDL_DestroyTexture(image);
    SDL_DestroyTexture(imageOfTriangles);
}

} // namespace
