// Store commit latency: one set followed by a flush, 10,000 times into a file store.
#include "store/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Times thousands of commits to a store in a new temporary directory, keeping each duration in
// microseconds, then reports the median and the 99th percentile as benchmark counters and on
// stdout. A failed flush is only noted during the loop and reported after the directory is
// removed.
constexpr int kCommits = 10000;

// Sorts its own copy, so the caller's samples keep their order. Adding 0.5 rounds to the nearest
// rank: with 10,000 samples, p = 0.99 gives 0.99 * 9999 + 0.5 = 9899.51, so index 9899.
double percentile(std::vector<double> sorted, double p) {
    std::sort(sorted.begin(), sorted.end());
    size_t index = static_cast<size_t>(p * (sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

// Each commit writes a few keys the way the game saves after a fight: one int, one bool and
// one short string, then flushes.
void BM_StoreSetAndFlush(benchmark::State& state) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X's in place, so the name has to sit in a writable buffer.
    std::string pattern = (fs::temp_directory_path() / "pindol-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temporary directory");
        return;
    }
    const fs::path dir = pattern;
    std::vector<double> micros;
    micros.reserve(kCommits);
    bool failed = false;
    for (auto _ : state) {
        // Opened before the first clock reading, so opening is not part of any sample.
        auto store = eng::makeSqliteStore((dir / "store.sqlite3").string());
        for (int i = 0; i < kCommits; ++i) {
            auto start = std::chrono::steady_clock::now();
            store->setInt("jp.example.score." + std::to_string(i % 64), i);
            store->setBool("jp.example.flag", i % 2 == 0);
            store->setString("jp.example.name", "player " + std::to_string(i));
            failed |= !store->flush();
            auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (failed) {
        state.SkipWithError("a flush failed");
        return;
    }
    const double p50 = percentile(micros, 0.50), p99 = percentile(micros, 0.99);
    state.counters["commits"] = static_cast<double>(micros.size());
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    std::printf("store set-and-flush over %zu commits: p50 %.1f us, p99 %.1f us\n", micros.size(), p50, p99);
}

BENCHMARK(BM_StoreSetAndFlush)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
