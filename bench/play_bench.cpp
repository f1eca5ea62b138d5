// Frame cost of the fight screen mid-fight: the game logic alone, and with the headless software draw, against the 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "BenchGame.h"
#include "common/GameUtility.h"
#include "core/Director.h"
#include "core/TouchDispatcher.h"
#include "fighter/FighterBase.h"
#include "model/GameModel.h"
#include "normal/PlayLayer2.h"
#include "scene/Scene.h"

namespace {

constexpr double kFrameBudgetMs = BenchGame::kFrameBudgetMs;

// The game launched headless on a 1136 x 640 screen, the intro played, a fight under way with
// one finger walking forward and one holding key A, so hits, sparks and shakes happen all the
// time. Both fighters are topped up every frame, so the bout never ends.
class Fight {
public:
    Fight() {
        run(150); // the intro
        GameUtility::setSeed(1);
        eng::Director::shared().replaceScene(PlayLayer2::scene());
        run(120); // the countdown
        for (eng::Node* n : eng::Director::shared().getRunningScene()->getChildren())
            if (auto* p = dynamic_cast<PlayLayer2*>(n)) play_ = p;
        if (play_) {
            const eng::Rect keyA = play_->getButtons()[0].rect;
            eng::TouchDispatcher::shared().queueBegan(1, {231, 154});
            eng::TouchDispatcher::shared().queueBegan(2, {keyA.midX(), keyA.midY()});
        }
        run(60);
    }
    bool ok() const { return play_ && play_->getState() == PlayLayer2::StateFight; }
    void frame() {
        if (play_->getPlayer()) play_->getPlayer()->addHP(1e12);
        if (play_->getRival()) play_->getRival()->addHP(1e12);
        BenchGame::frame();
    }
    void draw(bool on) { game_.draw(on); }

private:
    static void run(int frames) { BenchGame::run(frames); }
    BenchGame game_;
    PlayLayer2* play_ = nullptr;
};

Fight& fight() {
    static Fight f;
    return f;
}

// Prints the mean wall time of one frame and its share of the 16.7 ms budget.
void report(benchmark::State& state, double seconds) {
    const double ms = state.iterations() ? seconds * 1000.0 / double(state.iterations()) : 0;
    state.counters["ms_per_frame"] = ms;
    state.counters["share_of_16.7ms"] = ms / kFrameBudgetMs;
}

template <class F> double timed(F&& body) {
    const auto t0 = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PlayFrameLogic(benchmark::State& state) {
    Fight& f = fight();
    if (!f.ok()) {
        state.SkipWithError("the fight did not start");
        return;
    }
    f.draw(false);
    double seconds = 0;
    for (auto _ : state) seconds += timed([&] { f.frame(); });
    report(state, seconds);
}
BENCHMARK(BM_PlayFrameLogic)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlayFrameWithRender(benchmark::State& state) {
    Fight& f = fight();
    if (!f.ok()) {
        state.SkipWithError("the fight did not start");
        return;
    }
    f.draw(true);
    double seconds = 0;
    for (auto _ : state) seconds += timed([&] { f.frame(); });
    f.draw(false);
    report(state, seconds);
}
BENCHMARK(BM_PlayFrameWithRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
