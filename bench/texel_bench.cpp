// Upright 1:1 blended copies in memory, per way through TexelBlend, against SDL's own copy of the same texels.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/TexelBlend.h"

namespace {

// Times blending a synthetic sprite of kRows rows onto an opaque background, once through
// eng::copyTexelsArgb8888 with a chosen path and once through SDL's software renderer. Both
// benchmarks take their source from setUp and use the same tint values for the same Kind, so their
// ns_per_pixel counters can be compared. Buffers, surfaces and textures are prepared before the
// timed loops, which hold only the copy.
constexpr int kRows = 64;

// A sprite-like row: clear margins, soft edges, a solid middle.
uint32_t texel(int x, int y, int w) {
    const int edge = std::min(x, w - 1 - x);
    // For w = 13 the limits are 1 and 3: columns 0 and 12 are clear, 1, 2, 10 and 11 take a
    // varying alpha (37 at x = 1, y = 0), and 3 to 9 are solid.
    const uint32_t a = edge < w / 8 ? 0u : edge < w / 4 ? uint32_t((edge * 37 + y) % 255) : 255u;
    return (a << 24) | ((uint32_t(x * 7 + y) & 0xffu) << 16) | ((uint32_t(y * 3) & 0xffu) << 8) | 0x40u;
}

// The values travel as plain integers in the benchmark arguments and are cast back.
enum Kind { Untinted, Tinted, Added };

void setUp(int w, std::vector<uint32_t>& src, std::vector<uint32_t>& dst) {
    src.resize(size_t(w) * kRows);
    dst.assign(size_t(w) * kRows, 0xff336699u);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < w; ++x) src[size_t(y) * w + x] = texel(x, y, w);
}

// range(0): the way (0 plain, 1 SSE2, 2 AVX2); range(1): the width; range(2): the kind.
void BM_CopyTexels(benchmark::State& state) {
    const auto path = state.range(0) == 0   ? eng::TexelPath::Plain
                      : state.range(0) == 1 ? eng::TexelPath::Sse2
                                            : eng::TexelPath::Avx2;
    // Must come before the copy, which is handed this path explicitly.
    if (!eng::texelPathAvailable(path)) {
        state.SkipWithError("this CPU or build lacks that way");
        return;
    }
    const int w = int(state.range(1));
    const Kind kind = Kind(state.range(2));
    std::vector<uint32_t> src, dst;
    setUp(w, src, dst);
    const uint8_t a = kind == Untinted ? 255 : 180, g = kind == Untinted ? 255 : 200;
    // The destination is not reset between iterations, so each copy blends onto the result of the
    // one before.
    for (auto _ : state) {
        eng::copyTexelsArgb8888(reinterpret_cast<uint8_t*>(dst.data()), w * 4,
                                reinterpret_cast<const uint8_t*>(src.data()), w * 4, w, kRows, 255, g, 255, a,
                                kind == Added, path);
        benchmark::DoNotOptimize(dst.data());
    }
    // The inverted rate is seconds divided by (pixels x 1e-9): 1000 copies of 400 x 64 texels in
    // 0.0256 s give 1 ns.
    state.counters["ns_per_pixel"] = benchmark::Counter(double(w) * kRows * double(state.iterations()) * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same copy through SDL's software renderer (range(0): the width; range(1): the kind).
void BM_CopyTexelsSdl(benchmark::State& state) {
    const int w = int(state.range(0));
    const Kind kind = Kind(state.range(1));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, kRows, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, kRows)
                 : nullptr;
    // A null texture also stands for a failed surface or renderer, as each step is tried only if
    // the previous one succeeded.
    if (!texture) {
        state.SkipWithError("no software renderer");
    } else {
        std::vector<uint32_t> src, dst;
        setUp(w, src, dst);
        SDL_UpdateTexture(texture, nullptr, src.data(), w * 4);
        SDL_SetTextureBlendMode(texture, kind == Added ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        if (kind != Untinted) {
            SDL_SetTextureColorMod(texture, 255, 200, 255);
            SDL_SetTextureAlphaMod(texture, 180);
        }
        for (auto _ : state) {
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            // SDL may queue render commands; flushing makes the copy happen within the timed
            // iteration.
            SDL_RenderFlush(renderer);
        }
        state.counters["ns_per_pixel"] = benchmark::Counter(double(w) * kRows * double(state.iterations()) * 1e-9,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    // Destroying a renderer also frees its textures, so the texture goes first, and the surface
    // the renderer draws into goes last.
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
}

} // namespace

// Widths 13 and 61 leave a remainder after groups of 4 or 8 texels, while 400 divides evenly.
BENCHMARK(BM_CopyTexels)->ArgsProduct({{0, 1, 2}, {13, 61, 400}, {Untinted, Tinted, Added}});
BENCHMARK(BM_CopyTexelsSdl)->ArgsProduct({{13, 61, 400}, {Untinted, Tinted, Added}});

BENCHMARK_MAIN();
