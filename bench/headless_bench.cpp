// Headless speed: ten virtual minutes of a screen on the virtual clock, against real time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "GameHost.h"
#include "base/Log.h"

namespace {

// PINDOL_BENCH_SCREEN picks the screen (a --start name); without it the game's own start runs.
void TenVirtualMinutes(benchmark::State& state) {
    eng::setLogLevel(eng::LogLevel::Error);
    char tmpl[] = "/tmp/pindol-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    Options o;
    o.headless = true;
    o.saveDir = dir;
    o.clock = 1800000000;
    o.seed = 1;
    if (const char* screen = std::getenv("PINDOL_BENCH_SCREEN")) o.start = screen;
    GameHost game(o);
    if (!game.start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    game.advanceSeconds(5); // past the intro
    const long frames = 10 * 60 * 60;
    double real = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        game.advanceFrames(frames);
        real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["virtual_s"] = frames / 60.0;
    state.counters["real_s"] = real;
    state.counters["virtual_per_real"] = (frames / 60.0) / real;
    state.counters["us_per_frame"] = real * 1e6 / frames;
    game.shutdown();
    std::filesystem::remove_all(dir);
}
BENCHMARK(TenVirtualMinutes)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
