// Cost of one player frame with many components and many waiting tasks.
#include "platform/engine/engine.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Pairs a trivial per-frame update with a task that is nearly always asleep, so a step's time is
// mostly the engine's own bookkeeping.
struct Ticker : Component
{
    int updates = 0;
    void Update() override { ++updates; }
    Task Sleep()
    {
        // At 1/60 s a step, one wait spans about 216,000 steps; the loop then starts another, so
        // the task never finishes.
        for (;;) {
            co_await Wait::Seconds(3600);
        }
    }
};

void BM_FrameWithComponentsAndWaitingTasks(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Player player;
    for (int i = 0; i < count; ++i) {
        auto* ticker = player.CreateObject("t")->AddComponent<Ticker>();
        ticker->StartTask(ticker->Sleep());
    }
    // Runs before the timed loop, keeping the one-off start-up cost out of the measured frames.
    player.Step(1.0 / 60);  // starts everything
    for (auto _ : state) {
        player.Step(1.0 / 60);
    }
    state.counters["components"] = count;
    state.counters["tasks"] = static_cast<double>(player.taskCount());
}
BENCHMARK(BM_FrameWithComponentsAndWaitingTasks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Here each wait ends at the next frame, so a step pays for resuming the tasks, not just for
// holding them.
void BM_TaskResumedEveryFrame(benchmark::State& state)
{
    struct Looper : Component
    {
        Task Loop()
        {
            for (;;) {
                co_await Wait::NextFrame();
            }
        }
    };
    Player player;
    for (int i = 0; i < state.range(0); ++i) {
        auto* looper = player.CreateObject("l")->AddComponent<Looper>();
        looper->StartTask(looper->Loop());
    }
    for (auto _ : state) {
        player.Step(1.0 / 60);
    }
}
BENCHMARK(BM_TaskResumedEveryFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
