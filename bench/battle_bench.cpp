// The physics battle: the physics step and the drawn frame mid-fight against 16.7 ms (rounds_bench has how rounds go).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "BenchGame.h"

#include "battle/BattleFighter0.h"
#include "battle/BattleModeSingle.h"
#include "common/GameUtility.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "platform/InputBindings.h"
#include "scene/Scene.h"

namespace {

constexpr double kFrameBudgetMs = BenchGame::kFrameBudgetMs;

// The game launched headless on a 1136 x 640 screen with the intro played; each run opens a
// fresh computer battle and plays fighter 1 by a rule.
class Arena {
public:
    Arena() {
        // Made before the arena is done, so it outlives the arena at exit.
        eng::InputBindings::shared();
        BenchGame::run(150); // the intro
    }
    // A new computer battle, straight in (no transition).
    bool open(unsigned seed) {
        GameUtility::setSeed(seed);
        eng::Scene* s = BattleModeSingle::scene();
        if (!s) return false;
        eng::Director::shared().replaceScene(s);
        frame();
        layer_ = nullptr;
        for (eng::Node* n : eng::Director::shared().getRunningScene()->getChildren())
            if (auto* b = dynamic_cast<BattleModeSingle*>(n)) layer_ = b;
        return layer_ != nullptr;
    }
    void frame() { BenchGame::frame(); }
    void draw(bool on) { game_.draw(on); }
    BattleModeSingle* layer() const { return layer_; }

private:
    BenchGame game_;
    BattleModeSingle* layer_ = nullptr;
};

Arena& arena() {
    static Arena a;
    return a;
}

// A fight that never ends: both fighters attack by the computer's rule and are topped up.
bool midFight(Arena& a) {
    if (!a.open(7)) return false;
    for (int i = 0; i < 600 && a.layer()->getState() != BattleLayer::StateFight; ++i) a.frame();
    return a.layer()->getState() == BattleLayer::StateFight;
}

void keepFighting(Arena& a) {
    BattleModeSingle* b = a.layer();
    for (int i = 0; i < 2; ++i) b->getFighter(i)->setHP(BattleLayer::kHP);
    BattleModeSingle::computerMove(b->getFighter(0), b->getFighter(1));
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// One physics step of the arena mid-fight (the world as the arena steps it: 1/60 s, 8 and 3
// iterations, every contact callback), timed alone.
void BattlePhysicsStep(benchmark::State& state) {
    Arena& a = arena();
    a.draw(false);
    if (!midFight(a)) {
        state.SkipWithError("the fight did not start");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        keepFighting(a);
        b2World* w = a.layer()->getWorld();
        const auto t0 = std::chrono::steady_clock::now();
        w->Step(BattleLayer::kStep, BattleLayer::kVelocityIterations, BattleLayer::kPositionIterations);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        a.frame();
    }
    state.counters["p50_us"] = percentile(us, 0.5);
    state.counters["p99_us"] = percentile(us, 0.99);
    state.counters["bodies"] = a.layer()->getWorld()->GetBodyCount();
}
BENCHMARK(BattlePhysicsStep)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The whole frame mid-fight, logic alone and drawn by the headless software renderer.
void BattleFrame(benchmark::State& state, bool drawn) {
    Arena& a = arena();
    a.draw(false);
    if (!midFight(a)) {
        state.SkipWithError("the fight did not start");
        return;
    }
    a.draw(drawn);
    std::vector<double> ms;
    for (auto _ : state) {
        keepFighting(a);
        const auto t0 = std::chrono::steady_clock::now();
        a.frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    a.draw(false);
    double sum = 0;
    for (double m : ms) sum += m;
    state.counters["ms_per_frame"] = ms.empty() ? 0 : sum / double(ms.size());
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["share_of_16.7ms"] = state.counters["ms_per_frame"] / kFrameBudgetMs;
}
BENCHMARK_CAPTURE(BattleFrame, logic, false)->Iterations(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BattleFrame, drawn, true)->Iterations(600)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
