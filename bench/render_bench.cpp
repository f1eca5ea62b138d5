// Software frame cost: a 1136x640 headless frame of rotated, tinted sprites and label-sized quads,
// and the sprite count at which one frame no longer fits in 16.7 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Ref.h"
#include "render/SdlRenderer.h"
#include "render/Texture.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {

// A 64x64 soft disc, the size of a typical fighter part or effect.
Texture* makeDisc() {
    const int n = 64;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = x - n / 2 + 0.5f, dy = y - n / 2 + 0.5f;
            float d = std::sqrt(dx * dx + dy * dy) / (n / 2);
            uint8_t* p = &px[(size_t(y) * n + x) * 4];
            p[0] = uint8_t(200 + 55 * (x & 1));
            p[1] = uint8_t(120 + y);
            p[2] = uint8_t(60 + x);
            p[3] = d >= 1 ? 0 : uint8_t(255 * (1 - d * d));
        }
    return Texture::createFromPixels(n, n, std::move(px));
}

// A 240x40 half-transparent strip standing in for a rendered text label.
Texture* makeLabel() {
    std::vector<uint8_t> px(size_t(240) * 40 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = px[i + 1] = px[i + 2] = 255;
        px[i + 3] = uint8_t((i / 4) % 7 < 3 ? 255 : 0);
    }
    return Texture::createFromPixels(240, 40, std::move(px));
}

struct Scene {
    Node* root = nullptr;
    Texture* disc = nullptr;
    Texture* label = nullptr;

    Scene(int sprites, int labels) {
        root = Node::create();
        root->retain();
        disc = makeDisc();
        label = makeLabel();
        uint32_t seed = 7;
        auto next = [&]() {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) & 0xffff;
        };
        for (int i = 0; i < sprites; ++i) {
            Sprite* s = Sprite::createWithTexture(disc);
            s->setPosition(float(next() % 960), float(next() % 640));
            s->setRotation(float(next() % 360));
            s->setColor(Color3B(uint8_t(next()), uint8_t(next()), uint8_t(next())));
            root->addChild(s);
        }
        for (int i = 0; i < labels; ++i) {
            Sprite* s = Sprite::createWithTexture(label);
            s->setPosition(480, 40.0f + 60.0f * float(i));
            root->addChild(s);
        }
        AutoreleasePool::shared().drain();
    }
    ~Scene() {
        safeRelease(root);
        AutoreleasePool::shared().drain();
    }
};

void drawFrame(SdlRenderer& r, Scene& scene) {
    r.beginFrame(Color4B(0, 0, 0, 255));
    scene.root->visit(r, AffineTransform::identity());
    r.endFrame();
    // Reading the frame back forces the queued drawing to finish.
    int w, h;
    static std::string px;
    r.readFrame(w, h, px);
}

void BM_SoftwareFrame(benchmark::State& state) {
    auto r = SdlRenderer::createHeadless(1136, 640, Size(960, 640));
    Scene scene(int(state.range(0)), 10);
    for (auto _ : state) drawFrame(*r, scene);
    state.counters["sprites"] = double(state.range(0));
}
BENCHMARK(BM_SoftwareFrame)->Arg(300)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// Upright, untinted sprites take SDL's rectangle path; the cheap case for comparison.
void BM_SoftwareFrameUpright(benchmark::State& state) {
    auto r = SdlRenderer::createHeadless(1136, 640, Size(960, 640));
    Scene scene(int(state.range(0)), 10);
    for (Node* c : scene.root->getChildren()) {
        c->setRotation(0);
        c->setColor(Color3B::white());
    }
    for (auto _ : state) drawFrame(*r, scene);
}
BENCHMARK(BM_SoftwareFrameUpright)->Arg(300)->Unit(benchmark::kMillisecond);

// Finds the number of rotated, tinted sprites (with the 10 labels) at which one frame takes
// 16.7 ms, by doubling then bisecting; each probe takes the median of several frames.
void BM_SpriteBudget(benchmark::State& state) {
    auto r = SdlRenderer::createHeadless(1136, 640, Size(960, 640));
    auto frameMs = [&](int sprites) {
        Scene scene(sprites, 10);
        drawFrame(*r, scene);
        std::vector<double> t;
        for (int i = 0; i < 7; ++i) {
            auto a = std::chrono::steady_clock::now();
            drawFrame(*r, scene);
            auto b = std::chrono::steady_clock::now();
            t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        }
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    };
    int found = 0;
    for (auto _ : state) {
        int lo = 0, hi = 64;
        while (frameMs(hi) < 16.7 && hi < 200000) {
            lo = hi;
            hi *= 2;
        }
        while (hi - lo > std::max(8, lo / 50)) {
            int mid = (lo + hi) / 2;
            if (frameMs(mid) < 16.7) lo = mid;
            else hi = mid;
        }
        found = hi;
    }
    state.counters["sprites_at_16.7ms"] = double(found);
}
BENCHMARK(BM_SpriteBudget)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
