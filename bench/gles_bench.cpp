// The cost of drawing each screen's frame with the GLES2 renderer (on Mesa's software driver here) against SDL's software renderer.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "GameHost.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "render/GlesRenderer.h"
#include "render/SdlRenderer.h"
#include "support/EglContext.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 1136, kH = 640;

// One game and one context for the whole program (the director and caches are process-wide).
struct Bench {
    std::string dir;
    std::unique_ptr<GameHost> host;
    std::unique_ptr<EglContext> egl;
    std::unique_ptr<eng::GlesRenderer> gles;
    std::unique_ptr<eng::SdlRenderer> soft;
    std::string error;
    bool ready = false;

    bool start() {
        if (ready || !error.empty()) return ready;
        char tmpl[] = "/tmp/pindol-gles-bench-XXXXXX";
        if (!mkdtemp(tmpl)) return fail("cannot make a save directory");
        dir = tmpl;
        egl = EglContext::create(kW, kH, &error);
        if (!egl) return fail("no EGL device: " + error);
        Options o;
        o.headless = true;
        o.saveDir = dir;
        o.seed = 3;
        o.lang = "en";
        host = std::make_unique<GameHost>(o);
        if (!host->start()) return fail("the game did not start");
        host->advanceSeconds(5);
        const eng::Size design = eng::Director::shared().getWinSize();
        gles = eng::GlesRenderer::create(kW, kH, design);
        soft = eng::SdlRenderer::createHeadless(kW, kH, design);
        if (!gles || !soft) return fail("a renderer could not be made");
        ready = true;
        return true;
    }
    bool fail(const std::string& why) {
        error = why;
        return false;
    }
    void end() {
        eng::Renderer::setCurrent(nullptr);
        gles.reset();
        soft.reset();
        if (host) host->shutdown();
        host.reset();
        egl.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

// The screen `name` after two seconds, its frame drawn again and again. The GLES2 frame ends
// with glFinish, so the driver's rasterising is in the time, as a swap would wait for it.
void DrawFrame(benchmark::State& state, const char* name, bool useGles) {
    Bench& b = bench();
    if (!b.start()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    eng::Director& director = eng::Director::shared();
    director.replaceScene(ScreenRegistry::create(name));
    b.host->advanceSeconds(2);
    eng::Renderer& r = useGles ? static_cast<eng::Renderer&>(*b.gles) : static_cast<eng::Renderer&>(*b.soft);
    eng::Renderer::setCurrent(&r);
    for (int i = 0; i < 5; ++i) director.drawScene(r); // uploads and warm caches out of the figure
    if (useGles) glFinish();
    long frames = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        director.drawScene(r);
        if (useGles) glFinish();
        ++frames;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    state.counters["ms_per_frame"] = frames ? ms / double(frames) : 0;
    if (useGles) state.counters["draw_calls"] = double(b.gles->drawCallCount());
    eng::Renderer::setCurrent(nullptr);
}

const char* const kScreens[] = {"title", "workshop", "play", "mining", "coinrobot", "battle-single", "classic-result"};

} // namespace

int main(int argc, char** argv) {
    for (const char* screen : kScreens)
        for (bool gles : {false, true})
            benchmark::RegisterBenchmark((std::string("GlesFrame/") + screen + (gles ? "/gles2" : "/software")).c_str(),
                                         [screen, gles](benchmark::State& s) { DrawFrame(s, screen, gles); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench().end();
    return 0;
}
