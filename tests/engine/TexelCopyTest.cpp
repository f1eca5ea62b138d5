// Upright 1:1 copies blended or added in memory: byte for byte the pixels of SDL's own copy, on every CPU path.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/TexelBlend.h"
#include "render/TexelCopy.h"
#include "support/SoftwareCanvas.h"

using namespace eng;

namespace {

using testsupport::at;
using testsupport::Canvas;
using testsupport::mix;
using testsupport::streamingTexture;

// Texels with every alpha along x (the first rows), then runs of clear, solid and mixed alpha
// long enough to fill whole groups of four and eight; colours change on every texel.
uint32_t texel(int x, int y) {
    // Runs of 17 texels: x 0 to 16 clear, 17 to 33 solid, 34 to 50 mixed, then clear again from
    // 51. As 17 is no multiple of four or eight, the borders between runs fall at different places
    // within the groups.
    const int run = (x / 17) % 3;
    // Every fourth row counts alpha up by one per texel. The 263 columns the first test copies
    // therefore hold all 256 alphas on such a row.
    const uint32_t a = y % 4 == 0 ? uint32_t((x + y) % 256)
                       : run == 0 ? 0u
                       : run == 1 ? 255u
                                  : uint32_t(mix(x + y) & 0xff);
    // Clear texels keep a colour under their zero alpha, so a path that lets that colour leak into
    // the result shows up as a mismatch.
    return (a << 24) | (mix(uint32_t(x * 31 + y * 977)) & 0xffffffu);
}

// Counts every differing pixel but prints only the first five, so a broken path does not flood the
// output. The bounds come from ours alone, so theirs must be at least as large.
int countMismatches(SDL_Surface* ours, SDL_Surface* theirs) {
    int mismatches = 0;
    for (int y = 0; y < ours->h; ++y)
        for (int x = 0; x < ours->w; ++x)
            if (at(ours, x, y) != at(theirs, x, y) && ++mismatches <= 5)
                ADD_FAILURE() << "pixel (" << x << "," << y << ") " << std::hex << at(ours, x, y) << " against SDL's "
                              << at(theirs, x, y);
    return mismatches;
}

// The tints with a 254 sit one step from untinted, where a shortcut meant for 255 must not be
// taken yet.
const SDL_Color kTints[] = {
    {255, 255, 255, 255}, // untinted: SDL's per-pixel alpha blitter
    {255, 255, 255, 128}, {255, 255, 255, 1},   {200, 120, 40, 255},  {30, 250, 90, 77},
    {0, 0, 0, 255},       {255, 254, 255, 255}, {255, 255, 255, 254},
};

std::string name(TexelPath p) {
    return p == TexelPath::Plain ? "plain" : p == TexelPath::Sse2 ? "sse2" : p == TexelPath::Avx2 ? "avx2" : "best";
}

} // namespace

// SDL draws through its software renderer onto one canvas, the path under test writes straight
// into the other's pixels, and both start from the same painted background. 263 is 32 groups of
// eight plus 7, and those 7 are a group of four and three single texels.
TEST(TexelCopyTest, EveryPathGivesSdlsBlendedAndAddedCopyForEveryAlphaAndTint) {
    // 263 wide: steps of eight and four, and tails of every length up to seven, on odd starts.
    constexpr int kW = 263, kH = 8;
    Canvas sdlSide(kW, kH), ourSide(kW, kH);
    ASSERT_TRUE(sdlSide.renderer && ourSide.renderer);
    // Three columns wider than the copy, so that the source rectangle can start at x = 3.
    SDL_Texture* tex = streamingTexture(sdlSide.renderer, kW + 3, kH, texel);
    ASSERT_TRUE(tex);
    void* texPixels = nullptr;
    int texPitch = 0;
    ASSERT_EQ(SDL_LockTexture(tex, nullptr, &texPixels, &texPitch), 0);
    // Whole rows are copied at the texture's own pitch, so the same pitch has to be passed on
    // later. The vector stays valid after the unlock, when texPixels may no longer be used.
    std::vector<uint8_t> texels(static_cast<uint8_t*>(texPixels), static_cast<uint8_t*>(texPixels) + texPitch * kH);
    SDL_UnlockTexture(tex);
    int pathsRun = 0;
    for (TexelPath path : {TexelPath::Plain, TexelPath::Sse2, TexelPath::Avx2, TexelPath::Best}) {
        if (!texelPathAvailable(path)) continue;
        ++pathsRun;
        for (bool add : {false, true})
            for (const SDL_Color& c : kTints) {
                SCOPED_TRACE(name(path) + (add ? " add " : " blend ") + std::to_string(c.r) + "," +
                             std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a));
                // Blending depends on what lies underneath, so both canvases need the same seed.
                // It changes with tint and mode: red 200, alpha 255, added gives 600 + 255 + 77 =
                // 932.
                const uint32_t seed = c.r * 3u + c.a + (add ? 77u : 0u);
                sdlSide.paint(seed);
                ourSide.paint(seed);
                SDL_SetTextureBlendMode(tex, add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(tex, c.a);
                const SDL_Rect from{3, 0, kW, kH}, to{0, 0, kW, kH};
                SDL_RenderCopy(sdlSide.renderer, tex, &from, &to);
                // SDL may batch draw calls, so the pixels are sure to be in the surface only after
                // the flush.
                SDL_RenderFlush(sdlSide.renderer);
                // The offset of 3 * 4 bytes skips the same three texels as from.x does on SDL's
                // side.
                copyTexelsArgb8888(static_cast<uint8_t*>(ourSide.surface->pixels), ourSide.surface->pitch,
                                   texels.data() + 3 * 4, texPitch, kW, kH, c.r, c.g, c.b, c.a, add, path);
                EXPECT_EQ(countMismatches(ourSide.surface, sdlSide.surface), 0);
            }
    }
    EXPECT_GE(pathsRun, 2); // the plain loop and the best one at least
    SDL_DestroyTexture(tex);
}

struct CopyCase {
    const char* what;
    SDL_Rect from, to; // to.w and to.h equal from's
    SDL_Rect clip;     // w = 0: the whole canvas
    SDL_Color tint;
    bool add;
};

TEST(TexelCopyTest, LaidOntoTheSurfaceGivesSdlsCopyWithClipsAndEdges) {
    constexpr int kW = 120, kH = 90;
    const CopyCase cases[] = {
        {"inside, untinted", {5, 3, 41, 29}, {17, 11, 41, 29}, {0, 0, 0, 0}, {255, 255, 255, 255}, false},
        {"inside, alpha", {0, 0, 64, 40}, {30, 20, 64, 40}, {0, 0, 0, 0}, {255, 255, 255, 100}, false},
        {"inside, tinted", {7, 9, 33, 17}, {1, 2, 33, 17}, {0, 0, 0, 0}, {90, 200, 30, 210}, false},
        {"added", {2, 2, 57, 31}, {40, 40, 57, 31}, {0, 0, 0, 0}, {255, 255, 255, 255}, true},
        {"added, tinted", {2, 2, 57, 31}, {40, 40, 57, 31}, {0, 0, 0, 0}, {250, 100, 0, 140}, true},
        {"clipped", {0, 0, 70, 60}, {10, 10, 70, 60}, {23, 19, 31, 27}, {255, 255, 255, 255}, false},
        {"clipped, added", {0, 0, 70, 60}, {10, 10, 70, 60}, {23, 19, 31, 27}, {200, 200, 255, 90}, true},
        {"off the left and top", {4, 6, 50, 40}, {-13, -9, 50, 40}, {0, 0, 0, 0}, {255, 255, 255, 255}, false},
        {"off the right and bottom", {1, 1, 61, 47}, {83, 61, 61, 47}, {0, 0, 0, 0}, {255, 255, 255, 180}, false},
        {"off the right, clipped", {0, 0, 80, 20}, {70, 5, 80, 20}, {60, 0, 60, 90}, {10, 20, 30, 255}, true},
        {"odd narrow", {11, 0, 3, 70}, {101, 7, 3, 70}, {0, 0, 0, 0}, {255, 255, 255, 255}, false},
        {"one pixel", {9, 9, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, {128, 128, 128, 128}, false},
        {"wholly outside", {0, 0, 20, 20}, {kW, 10, 20, 20}, {0, 0, 0, 0}, {255, 255, 255, 255}, false},
    };
    Canvas sdlSide(kW, kH), ourSide(kW, kH);
    ASSERT_TRUE(sdlSide.renderer && ourSide.renderer);
    SDL_Texture* theirs = streamingTexture(sdlSide.renderer, 90, 80, texel);
    SDL_Texture* ours = streamingTexture(ourSide.renderer, 90, 80, texel);
    ASSERT_TRUE(theirs && ours);
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A negative position wraps to a large unsigned seed, which is harmless as both sides get
        // the same one.
        sdlSide.paint(uint32_t(c.to.x * 131 + c.to.y));
        ourSide.paint(uint32_t(c.to.x * 131 + c.to.y));
        const SDL_Rect whole{0, 0, kW, kH};
        const SDL_Rect clip = c.clip.w ? c.clip : whole;
        // Passing null switches clipping off, so the clip of the case before does not linger.
        SDL_RenderSetClipRect(sdlSide.renderer, c.clip.w ? &c.clip : nullptr);
        SDL_SetTextureBlendMode(theirs, c.add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(theirs, c.tint.r, c.tint.g, c.tint.b);
        SDL_SetTextureAlphaMod(theirs, c.tint.a);
        SDL_RenderCopy(sdlSide.renderer, theirs, &c.from, &c.to);
        SDL_RenderFlush(sdlSide.renderer);
        // The region holds edges, not sizes: the clip {23, 19, 31, 27} becomes {23, 19, 54, 46}.
        const std::vector<PixelRect> region{{clip.x, clip.y, clip.x + clip.w, clip.y + clip.h}};
        // Tint and mode go in as arguments and are never set on the texture ours. The copy must
        // report success even when nothing is visible, as in the case wholly outside.
        ASSERT_TRUE(copyTexelsOnto(ourSide.renderer, ourSide.surface, ours, c.from, c.to, region, c.tint, c.add));
        EXPECT_EQ(countMismatches(ourSide.surface, sdlSide.surface), 0);
    }
    SDL_DestroyTexture(theirs);
    SDL_DestroyTexture(ours);
}
