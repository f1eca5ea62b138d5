// The physics battle: how rounds go between computer, attacker and passive players, the physics step and the drawn frame against 16.7 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "BenchGame.h"

#include "common/GameUtility.h"
#include "battle/BattleFighter0.h"
#include "battle/BattleModeSingle.h"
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

// How fighter 1 is played.
enum class Player { Computer, Attacker, Passive };

void play(BattleFighter0* f, Player p, long frame) {
    if (!f || !f->isActive()) return;
    switch (p) {
    case Player::Computer: // the computer's own rule, on the other side
        if (f->isLanding() && GameUtility::nextInt(40) == 0) {
            if (GameUtility::nextInt(100) >= 50) f->kick();
            else f->punch();
        }
        break;
    case Player::Attacker: // a steady player: a punch every quarter second, a kick now and then
        if (frame % 15 == 0) f->punch();
        if (frame % 50 == 25) f->kick();
        break;
    case Player::Passive: break;
    }
}

// Plays `rounds` rounds of the computer battle with fighter 1 played by `who` and reports how
// they ended: knock-outs each way, time-outs, the mean round length and the hits.
void BattleRounds(benchmark::State& state, Player who) {
    Arena& a = arena();
    a.draw(false);
    const int rounds = int(state.range(0));
    int played = 0, ko1 = 0, ko2 = 0, timeouts = 0, hits = 0, bigHits = 0;
    long dealt[2] = {0, 0}; // damage taken by fighter 1 and fighter 2
    double seconds = 0;
    long framesInRounds = 0;
    int biggest = 0;
    for (auto _ : state) {
        unsigned seed = 1;
        if (!a.open(seed++)) {
            state.SkipWithError("the battle did not open");
            return;
        }
        long frame = 0, roundFrames = 0;
        int lastHP[2] = {BattleLayer::kHP, BattleLayer::kHP};
        while (played < rounds) {
            BattleModeSingle* b = a.layer();
            if (b->getState() == BattleLayer::StateMatchOver) {
                if (!a.open(seed++)) break;
                continue;
            }
            const bool fighting = b->getState() == BattleLayer::StateFight;
            if (fighting) play(b->getFighter(0), who, frame++);
            a.frame();
            if (fighting) ++roundFrames;
            for (int i = 0; i < 2; ++i) {
                BattleFighter0* f = b->getFighter(i);
                if (!f) continue;
                const int hp = f->getHP();
                if (hp < lastHP[i]) {
                    ++hits;
                    dealt[i] += lastHP[i] - hp;
                    biggest = std::max(biggest, lastHP[i] - hp);
                    if (lastHP[i] - hp >= 25) ++bigHits;
                }
                lastHP[i] = hp;
            }
            if (fighting && b->getState() == BattleLayer::StateRoundOver) {
                ++played;
                framesInRounds += roundFrames;
                roundFrames = 0;
                if (b->getFighter(1)->isDead()) ++ko1;
                else if (b->getFighter(0)->isDead()) ++ko2;
                else ++timeouts;
            }
            if (b->getState() == BattleLayer::StateCountdown) {
                lastHP[0] = lastHP[1] = BattleLayer::kHP;
            }
        }
        seconds = played ? framesInRounds / 60.0 / played : 0;
    }
    state.counters["rounds"] = played;
    state.counters["ko_by_fighter1"] = ko1;
    state.counters["ko_by_computer"] = ko2;
    state.counters["time_outs"] = timeouts;
    state.counters["mean_round_s"] = seconds;
    state.counters["hits"] = hits;
    state.counters["hits_of_25_or_more"] = bigHits;
    state.counters["biggest_hit"] = biggest;
    state.counters["damage_to_fighter1_per_round"] = played ? double(dealt[0]) / played : 0;
    state.counters["damage_to_computer_per_round"] = played ? double(dealt[1]) / played : 0;
}
BENCHMARK_CAPTURE(BattleRounds, computer_vs_computer, Player::Computer)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BattleRounds, attacker_vs_computer, Player::Attacker)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BattleRounds, passive_vs_computer, Player::Passive)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

// A fight that never ends: both fighters attack by the computer's rule and are topped up.
bool midFight(Arena& a) {
    if (!a.open(7)) return false;
    for (int i = 0; i < 600 && a.layer()->getState() != BattleLayer::StateFight; ++i) a.frame();
    return a.layer()->getState() == BattleLayer::StateFight;
}

void keepFighting(Arena& a, long frame) {
    BattleModeSingle* b = a.layer();
    for (int i = 0; i < 2; ++i) b->getFighter(i)->setHP(BattleLayer::kHP);
    play(b->getFighter(0), Player::Computer, frame);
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
    long frame = 0;
    for (auto _ : state) {
        keepFighting(a, frame++);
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
    long frame = 0;
    for (auto _ : state) {
        keepFighting(a, frame++);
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
