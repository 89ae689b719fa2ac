// Frames of the shipped garden's map screen drawn by SDL's software renderer (what a kiosk
// without a GPU and every headless run use): the whole frame, from the finger's move to the
// flushed picture, while a finger pans the map at a fixed zoom.
#include "backends/sdl/headless_screen.h"
#include "backends/sdl/picture_cache.h"
#include "backends/sdl/sdl_libraries.h"
#include "backends/sdl/tiled_picture.h"
#include "map/map_director.h"
#include "platform/engine/log.h"
#include "support/cpu_time.h"
#include "support/map_screen.h"
#include "support/percentile.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

using namespace backends::sdl;

namespace {

constexpr int kWidth = bench::MapScreen::kWidth;
constexpr int kHeight = bench::MapScreen::kHeight;

// The shipped garden's map screen as the app runs it headless, its pins shown, with the time
// of each frame's phases.
class RasterMapScreen : public bench::MapScreen
{
public:
    RasterMapScreen()
    {
        if (_problem) {
            return;
        }
        // The pins come 0.1 s after the start.
        for (int i = 0; i < 12; ++i) {
            Frame();
        }
    }

    void Frame()
    {
        auto t0 = std::chrono::steady_clock::now();
        player().Step(kFrameSeconds);
        auto t1 = std::chrono::steady_clock::now();
        Draw();
        auto t2 = std::chrono::steady_clock::now();
        Flush();
        auto t3 = std::chrono::steady_clock::now();
        drawing().renderer().EndFrame();
        step += std::chrono::duration<double, std::milli>(t1 - t0).count();
        draw += std::chrono::duration<double, std::milli>(t2 - t1).count();
        flush += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    // Milliseconds spent in the player's step, the drawing and the renderer's flush.
    double step = 0, draw = 0, flush = 0;
};

// Times `move` then a frame, once a benchmark iteration, and reports the frames' p50 and p99, the
// phases and the memory the plan holds.
template <class Move>
void MeasureFrames(benchmark::State& state, RasterMapScreen& map, Move&& move)
{
    std::vector<double> frames;
    map.step = map.draw = map.flush = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        move();
        map.Frame();
        frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["p50_ms"] = bench::Percentile(frames, 0.5);
    state.counters["p99_ms"] = bench::Percentile(frames, 0.99);
    state.counters["scale"] = garden::MapDirector::Instance()->currentScale();
    // What the plan's pixels take: map.png's own, its level tiles read and its screen tiles, or
    // the texture of map.png alone when it has no tiles.
    const Picture* plan = map.drawing().pictures().Get("garden/map.png");
    state.counters["plan_MB"] = !plan         ? 0
                                : plan->tiled ? double(plan->tiled->bytes()) / 1e6
                                              : double(plan->width) * plan->height * 4 / 1e6;
    state.counters["step_ms"] = map.step / double(frames.size());
    state.counters["draw_ms"] = map.draw / double(frames.size());
    state.counters["flush_ms"] = map.flush / double(frames.size());
    state.counters["drawCalls"] = double(map.drawing().renderer().drawCalls());
}

// A pan frame at the map's starting zoom (state.range(0) == 0) or pinched out to its highest zoom
// first (1): a finger drags the map to and fro, 6 panel pixels a frame.
void BM_MapPanFrame(benchmark::State& state)
{
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    RasterMapScreen map;
    if (!map.Usable(state)) {
        return;
    }
    auto* director = garden::MapDirector::Instance();
    if (state.range(0) == 1) {
        map.touches().FingerDown(0, 440, 960);
        map.touches().FingerDown(1, 640, 960);
        map.Frame();
        // The slowest frame of the pinch, while the sharper levels' tiles are read.
        double slowest = 0;
        for (int spread = 0; spread <= 800 && director->currentScale() < director->_mapMaxZoom;
             spread += 40) {
            const auto start = std::chrono::steady_clock::now();
            map.touches().FingerMove(0, 440.f - float(spread) / 2, 960);
            map.touches().FingerMove(1, 640.f + float(spread) / 2, 960);
            map.Frame();
            slowest = std::max(
                slowest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["zoomIn_slowest_ms"] = slowest;
        map.touches().FingerUp(0, 0, 960);
        map.touches().FingerUp(1, 1080, 960);
        map.Frame();
        // The pan starts from the map as it shows once its tiles are read.
        map.Draw(true);
        map.drawing().renderer().EndFrame();
    }
    float x = 540;
    float step = 6;
    map.touches().FingerDown(0, x, 1000);
    map.Frame();
    MeasureFrames(state, map, [&] {
        if (x > 840 || x < 240) {
            step = -step;
        }
        x += step;
        map.touches().FingerMove(0, x, 1000);
    });
    map.touches().FingerUp(0, x, 1000);
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_MapPanFrame)->ArgName("highestZoom")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A pinch frame: two fingers spread and close again, so that every frame shows the plan at
// another size (between the starting zoom and about twice it).
void BM_MapPinchFrame(benchmark::State& state)
{
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    RasterMapScreen map;
    if (!map.Usable(state)) {
        return;
    }
    map.touches().FingerDown(0, 440, 960);
    map.touches().FingerDown(1, 640, 960);
    map.Frame();
    float spread = 0;
    float step = 8;
    MeasureFrames(state, map, [&] {
        if (spread + step > 400 || spread + step < 0) {
            step = -step;
        }
        spread += step;
        map.touches().FingerMove(0, 440 - spread / 2, 960);
        map.touches().FingerMove(1, 640 + spread / 2, 960);
    });
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_MapPinchFrame)->Unit(benchmark::kMillisecond);

// What the plan costs the frame thread in the map's first frame: taking the picture its prefetch
// decoded (given time to finish first) and drawing it at the starting zoom, in thread CPU time.
void BM_MapPlanFirstFrame(benchmark::State& state)
{
    auto libraries = SdlLibraries::Init();
    auto screen = HeadlessScreen::Create(kWidth, kHeight);
    if (!libraries || !screen) {
        state.SkipWithError("no SDL libraries or screen");
        return;
    }
    const float density = 1.1f * 2270 / 2400;
    const ui::Affine toScreen{
        density, 0, 0, density, kWidth / 2.f - 1200 * density, kHeight / 2.f - 1015 * density};
    double take = 0, draw = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<PictureCache> pictures(std::in_place, screen.value()->renderer(),
                                             PictureCache::AssetFolders(GARDEN_ASSETS_DIR));
        pictures->Prefetch("garden/map");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        state.ResumeTiming();
        const double start = bench::ThreadCpuSeconds();
        const Picture* plan = pictures->Get("garden/map");
        const double taken = bench::ThreadCpuSeconds();
        if (!plan || !plan->tiled) {
            state.SkipWithError("the plan has no tiles");
            return;
        }
        plan->tiled->Draw(toScreen, float(plan->width), float(plan->height), {255, 255, 255, 255},
                          {0, 0, kWidth, kHeight});
        const double drawn = bench::ThreadCpuSeconds();
        take += (taken - start) * 1e3;
        draw += (drawn - taken) * 1e3;
        state.PauseTiming();
        pictures.reset();
        state.ResumeTiming();
    }
    state.counters["take_ms"] = take / double(state.iterations());
    state.counters["draw_ms"] = draw / double(state.iterations());
}
BENCHMARK(BM_MapPlanFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
