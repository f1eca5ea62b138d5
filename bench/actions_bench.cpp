// Cost of one frame of actions and per-frame updates for a busy scene of 1,000 animated nodes.
#include <benchmark/benchmark.h>

#include <chrono>

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "action/ActionManager.h"
#include "core/Scheduler.h"
#include "scene/Node.h"

using namespace eng;

namespace {

constexpr double kFrameBudgetSeconds = 1 / 60.0; // 16.7 ms
constexpr int kGroups = 10;
constexpr int kNodesPerGroup = 100; // the group node and 99 leaves

class TickingNode : public Node {
public:
    void update(float dt) override { ticks += dt; }
    double ticks = 0;
};

long g_calls = 0;

void animate(Node* n, int i) {
    n->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.3f, Vec2(10, -5)), RotateBy::create(0.2f, 45 + i % 7),
                         ScaleTo::create(0.25f, 1.2f), FadeTo::create(0.2f, static_cast<uint8_t>(100 + i % 100)),
                         DelayTime::create(0.1f), CallFunc::create([] { ++g_calls; }))));
    n->scheduleUpdate();
}

// A running root holding kGroups groups of kNodesPerGroup animated, ticking nodes.
Node* buildScene() {
    Node* root = Node::create();
    root->retain();
    int index = 0;
    for (int g = 0; g < kGroups; ++g) {
        Node* group = createWithInit<TickingNode>();
        root->addChild(group);
        animate(group, index++);
        for (int k = 1; k < kNodesPerGroup; ++k) {
            Node* leaf = createWithInit<TickingNode>();
            group->addChild(leaf);
            animate(leaf, index++);
        }
    }
    root->onEnter();
    AutoreleasePool::shared().drain();
    return root;
}

void BM_ActionsAndUpdatesFrame(benchmark::State& state) {
    Node* root = buildScene();
    // Warm up past the first rounds so every kind of child is being stepped.
    for (int i = 0; i < 120; ++i) {
        ActionManager::shared().update(1 / 60.f);
        Scheduler::shared().update(1 / 60.f);
    }
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ActionManager::shared().update(1 / 60.f);
        Scheduler::shared().update(1 / 60.f);
        auto t1 = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(t1 - t0).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ms_per_frame"] = benchmark::Counter(total * 1000, benchmark::Counter::kAvgIterations);
    state.counters["share_of_16.7ms"] =
        benchmark::Counter(total / kFrameBudgetSeconds, benchmark::Counter::kAvgIterations);
    state.counters["nodes"] = static_cast<double>(kGroups * kNodesPerGroup);
    benchmark::DoNotOptimize(g_calls);
    ActionManager::shared().removeAllActions();
    Scheduler::shared().unscheduleAll();
    root->onExit();
    root->release();
    AutoreleasePool::shared().drain();
}
BENCHMARK(BM_ActionsAndUpdatesFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Starting the same animation on every node (what a screen does when it opens).
void BM_StartThousandAnimations(benchmark::State& state) {
    for (auto _ : state) {
        Node* root = buildScene();
        ActionManager::shared().removeAllActions();
        Scheduler::shared().unscheduleAll();
        root->onExit();
        root->release();
        AutoreleasePool::shared().drain();
    }
}
BENCHMARK(BM_StartThousandAnimations)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
