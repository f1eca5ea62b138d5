// How battle rounds go between kinds of players: knock-outs, time-outs, round length, damage and time spent lying down.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <box2d/box2d.h>

#include "BenchGame.h"

#include "battle/BattleFighter0.h"
#include "battle/BattleModeMulti.h"
#include "battle/BattleModeSingle.h"
#include "common/GameUtility.h"
#include "core/Director.h"
#include "platform/InputBindings.h"
#include "scene/Scene.h"

namespace {

// How one side is played. Computer is the game's own opponent; the others press the fighter's
// attacks directly, as a key press does.
enum class Player { Computer, Attacker, Passive, Random, KickSpammer };

struct Scenario {
    Player p1, p2;
};

// A fighter counts as down while its torso leans more than 60 degrees from upright.
bool isDown(const BattleFighter0* f) {
    const b2Body* body = f->getB2Body();
    if (!body) return false;
    const float a = std::remainder(body->GetAngle(), 2 * 3.14159265f);
    return std::fabs(a) > 3.14159265f / 3;
}

class Rounds {
public:
    Rounds() {
        eng::InputBindings::shared(); // outlives the arena at exit
        BenchGame::run(150);          // the intro
        game_.draw(false);
    }

    // A new match, straight in (no transition): the computer mode when fighter 2 is the
    // computer, else the two-player mode with both sides played here.
    BattleLayer* open(const Scenario& s, unsigned seed) {
        GameUtility::setSeed(seed);
        eng::Scene* scene = s.p2 == Player::Computer ? BattleModeSingle::scene() : BattleModeMulti::scene();
        if (!scene) return nullptr;
        eng::Director::shared().replaceScene(scene);
        BenchGame::frame();
        for (eng::Node* n : eng::Director::shared().getRunningScene()->getChildren())
            if (auto* b = dynamic_cast<BattleLayer*>(n)) return b;
        return nullptr;
    }

    void play(BattleFighter0* self, BattleFighter0* rival, Player p, long frame) {
        if (!self->isActive()) return;
        switch (p) {
        case Player::Computer: BattleModeSingle::computerMove(self, rival); break;
        case Player::Attacker: // a punch every third of a second, a kick every second and a half
            if (frame % 20 == 0) self->punch();
            if (frame % 90 == 45) self->kick();
            break;
        case Player::Random: // about three presses a second at random times, punch or kick alike
            if (dice_() % 20 == 0) (dice_() % 2 ? self->kick() : self->punch());
            break;
        case Player::KickSpammer:
            if (frame % 12 == 0) self->kick();
            break;
        case Player::Passive: break;
        }
    }

    std::mt19937& dice() { return dice_; }

private:
    BenchGame game_;
    std::mt19937 dice_{12345};
};

Rounds& rounds() {
    static Rounds r;
    return r;
}

void BattleRounds(benchmark::State& state, Scenario sc) {
    Rounds& r = rounds();
    r.dice().seed(12345);
    const int wanted = int(state.range(0));
    int played = 0, ko[2] = {0, 0}, wins[2] = {0, 0}, draws = 0, timeouts = 0;
    long damage[2] = {0, 0}, fightFrames = 0, longestDown = 0;
    for (auto _ : state) {
        unsigned seed = 1;
        BattleLayer* b = r.open(sc, seed++);
        if (!b) {
            state.SkipWithError("the battle did not open");
            return;
        }
        long frame = 0, down[2] = {0, 0};
        int lastHP[2] = {BattleLayer::kHP, BattleLayer::kHP};
        while (played < wanted) {
            if (b->getState() == BattleLayer::StateMatchOver) {
                if (!(b = r.open(sc, seed++))) break;
                continue;
            }
            const bool fighting = b->getState() == BattleLayer::StateFight;
            BattleFighter0* f[2] = {b->getFighter(0), b->getFighter(1)};
            if (fighting) {
                r.play(f[0], f[1], sc.p1, frame);
                // Fighter 2's computer is the mode's own; any other rule is played here.
                if (sc.p2 != Player::Computer) r.play(f[1], f[0], sc.p2, frame);
                ++frame;
            }
            BenchGame::frame();
            if (!fighting) continue;
            ++fightFrames;
            for (int i = 0; i < 2; ++i) {
                damage[i] += std::max(0, lastHP[i] - f[i]->getHP());
                lastHP[i] = f[i]->getHP();
                down[i] = isDown(f[i]) ? down[i] + 1 : 0;
                longestDown = std::max(longestDown, down[i]);
            }
            if (b->getState() != BattleLayer::StateRoundOver) continue;
            ++played;
            if (f[1]->isDead()) ++ko[0];
            else if (f[0]->isDead()) ++ko[1];
            else ++timeouts;
            if (b->getLastOutcome() == BattleLayer::OutcomeDraw) ++draws;
            else ++wins[b->getLastOutcome() == BattleLayer::OutcomeFighter1 ? 0 : 1];
            lastHP[0] = lastHP[1] = BattleLayer::kHP;
            down[0] = down[1] = 0;
        }
    }
    const double n = played ? played : 1;
    state.counters["rounds"] = played;
    state.counters["ko_by_fighter1"] = ko[0];
    state.counters["ko_by_fighter2"] = ko[1];
    state.counters["time_outs"] = timeouts;
    state.counters["wins_fighter1_pct"] = 100 * wins[0] / n;
    state.counters["wins_fighter2_pct"] = 100 * wins[1] / n;
    state.counters["draws"] = draws;
    state.counters["mean_round_s"] = fightFrames / 60.0 / n;
    state.counters["damage_to_fighter1_per_round"] = damage[0] / n;
    state.counters["damage_to_fighter2_per_round"] = damage[1] / n;
    state.counters["longest_down_s"] = longestDown / 60.0;
}

constexpr int kRounds = 100;
#define ROUNDS(name, a, b)                                                                                             \
    BENCHMARK_CAPTURE(BattleRounds, name, Scenario{Player::a, Player::b})                                              \
        ->Arg(kRounds)                                                                                                 \
        ->Iterations(1)                                                                                                \
        ->Unit(benchmark::kMillisecond)
ROUNDS(computer_vs_computer, Computer, Computer);
ROUNDS(attacker_vs_computer, Attacker, Computer);
ROUNDS(attacker_vs_passive, Attacker, Passive);
ROUNDS(random_vs_computer, Random, Computer);
ROUNDS(kicker_vs_computer, KickSpammer, Computer);
ROUNDS(passive_vs_computer, Passive, Computer);

} // namespace

BENCHMARK_MAIN();
