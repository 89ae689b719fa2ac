// Frames of the map screen with thousands of pins: one pinch frame, and the frame CPU of a scripted
// pan, pinch and taps drawn by the real renderer without the pixel raster.
#include "map/map_director.h"
#include "media/media_viewer.h"
#include "platform/engine/log.h"
#include "platform/ui/element.h"
#include "support/cpu_time.h"
#include "support/map_screen.h"
#include "support/percentile.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The pixel raster is left out of the tour's frames: the program is linked with the renderer's
// raster calls wrapped (see CMakeLists.txt), and these stand in for them, drawing nothing. A tiled
// picture gets no texture to resample its tiles into, so it is drawn whole (into nothing), and its
// software scaling is left out too.
extern "C" {
int __wrap_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*)
{
    return 0;
}
int __wrap_SDL_LockTexture(SDL_Texture*, const SDL_Rect*, void**, int*)
{
    return -1;
}
int __wrap_SDL_RenderGeometry(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int)
{
    return 0;
}
int __wrap_SDL_RenderFillRect(SDL_Renderer*, const SDL_Rect*)
{
    return 0;
}
int __wrap_SDL_RenderFillRects(SDL_Renderer*, const SDL_Rect*, int)
{
    return 0;
}
int __wrap_SDL_RenderClear(SDL_Renderer*)
{
    return 0;
}
}

namespace {

using bench::MapScreen;

constexpr double kFrame = MapScreen::kFrameSeconds;

double ThreadMilliseconds()
{
    return bench::ThreadCpuSeconds() * 1e3;
}

void BM_PinchFrameWithPins(benchmark::State& state)
{
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    MapScreen screen;
    if (!screen.Usable(state)) {
        return;
    }
    ui::Element& pins = *screen.panel().visualTree().Q("Pins");
    std::srand(7);
    for (int i = 0; i < state.range(0); ++i) {
        auto pin = std::make_unique<ui::Element>("pin" + std::to_string(i));
        pin->style().SetPosition(ui::Position::Absolute);
        pin->style().SetLeft(ui::Length::Px(static_cast<float>(std::rand() % 2200)));
        pin->style().SetTop(ui::Length::Px(static_cast<float>(std::rand() % 1850)));
        pin->style().SetWidth(ui::Length::Px(94));
        pin->style().SetHeight(ui::Length::Px(135));
        pin->style().SetTransformOrigin({ui::Length::Px(47), ui::Length::Px(135), 0});
        pins.Add(std::move(pin));
    }
    engine::Player& player = screen.player();
    player.Step(kFrame);
    screen.touches().FingerDown(0, 400, 1000);
    screen.touches().FingerDown(1, 680, 1000);
    player.Step(kFrame);
    player.Step(kFrame);
    float spread = 0;
    for (auto _ : state) {
        // The fingers breathe in and out so that every frame changes the scale.
        spread = spread >= 80 ? 0 : spread + 1;
        screen.touches().FingerMove(1, 680 + spread, 1000);
        player.Step(kFrame);
    }
    state.counters["pins"] = static_cast<double>(state.range(0));
    state.counters["scale"] = garden::MapDirector::Instance()->currentScale();
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_PinchFrameWithPins)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The map screen with a clock on every frame: the player's step (input, picking, updates, tasks,
// layout) and the renderer's walk when something changed. The walk draws through SDL's renderer
// only, so that its raster calls reach the stand-ins.
class TimedMapScreen : public MapScreen
{
public:
    explicit TimedMapScreen(int pois) : MapScreen(pois)
    {
        // The devices come after every input hook: what the frame spent until then is its input.
        player().AddFrameHook(engine::FramePhase::Devices, [this] { _inputEnd = ThreadMilliseconds(); });
    }

    // One frame; its CPU time is kept while `timing` (the thread's, which other programs on a busy
    // machine do not stretch), and so is its input phase when `input` is given.
    void Frame(std::vector<double>* input = nullptr)
    {
        const double start = ThreadMilliseconds();
        player().Step(kFrame);
        backends::sdl::UiRenderer& renderer = drawing().renderer();
        if (renderer.NeedsDrawing(panel())) {
            renderer.Draw(panel());
            renderer.EndFrame();
        }
        if (timing) {
            frames.push_back(ThreadMilliseconds() - start);
            if (input) {
                input->push_back(_inputEnd - start);
            }
        }
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }

    bool timing = false;
    std::vector<double> frames;      // milliseconds
    std::vector<double> chipInputs;  // the input phase of the frames of category chip taps
    int shownByChip = 0;             // pins shown while the chip is on

private:
    double _inputEnd = 0;
};

// The panel point of the shown pin nearest to `near` (screen and panel pixels are the same here).
std::optional<ui::Vec2> PinNear(ui::Panel& panel, ui::Vec2 near)
{
    std::optional<ui::Vec2> best;
    float bestDistance = 0;
    for (ui::Element* pin : panel.visualTree().Q("Pins")->Children()) {
        if (!pin->IsShown()) {
            continue;
        }
        const ui::Rect bound = pin->worldBound();
        const ui::Vec2 centre{bound.x + bound.width / 2, bound.y + bound.height / 2};
        const float distance = (centre - near).Length();
        if (!best || distance < bestDistance) {
            best = centre;
            bestDistance = distance;
        }
    }
    return best;
}

int ShownPins(ui::Panel& panel)
{
    int shown = 0;
    for (ui::Element* pin : panel.visualTree().Q("Pins")->Children()) {
        shown += pin->IsShown();
    }
    return shown;
}

// One round of the tour: a pan there and back, a pinch out and in, a tap on the first category chip
// and one more turning it off again (every other category's pins hide, then show), a tap on a pin
// (its drawer opens), a pan above the open drawer, a tap on another pin there, and the back key
// closing the drawer, each followed by the map settling.
void PlayTour(TimedMapScreen& screen, int round)
{
    ui::InputQueue& touches = screen.touches();
    auto pan = [&](ui::Vec2 from, ui::Vec2 step, int frames) {
        touches.FingerDown(0, from.x, from.y);
        for (int i = 1; i <= frames; ++i) {
            const float k = static_cast<float>(i <= frames / 2 ? i : frames - i);
            touches.FingerMove(0, from.x + step.x * k, from.y + step.y * k);
            screen.Frame();
        }
        touches.FingerUp(0, from.x, from.y);
        screen.Frames(20);
    };
    // Different pins in every round, so that the drawer shows new texts.
    auto tapPinNear = [&](ui::Vec2 near) {
        if (auto pin = PinNear(screen.panel(), near)) {
            touches.FingerDown(0, pin->x, pin->y);
            screen.Frame();
            touches.FingerUp(0, pin->x, pin->y);
            screen.Frames(20);
        }
    };
    pan({540, 1300}, {12, 8}, 60);

    touches.FingerDown(0, 400, 1200);
    touches.FingerDown(1, 680, 1200);
    for (int i = 1; i <= 60; ++i) {
        const float spread = 6.0f * static_cast<float>(i <= 30 ? i : 60 - i);
        touches.FingerMove(0, 400 - spread, 1200);
        touches.FingerMove(1, 680 + spread, 1200);
        screen.Frame();
    }
    touches.FingerUp(0, 400, 1200);
    touches.FingerUp(1, 680, 1200);
    screen.Frames(20);

    for (int turn = 0; turn < 2; ++turn) {
        const ui::Rect chip = screen.panel().visualTree().Q("CategoryButtons")->ChildAt(0)->worldBound();
        const ui::Vec2 at = chip.center();
        touches.FingerDown(0, at.x, at.y);
        screen.Frame(&screen.chipInputs);
        touches.FingerUp(0, at.x, at.y);
        screen.Frame(&screen.chipInputs);
        screen.Frames(20);
        if (turn == 0) {
            screen.shownByChip = ShownPins(screen.panel());
        }
    }

    const float shift = static_cast<float>(round % 7);
    tapPinNear({540 + 31 * shift, 1100});
    pan({540, 640}, {-4, 3}, 20);
    tapPinNear({300 + 23 * shift, 680});
    touches.KeyDown(ui::KeyCode::Escape);
    screen.Frames(10);
}

// Frame CPU of the tour with a generated garden: p50, p99 and the worst frame in milliseconds,
// over every frame of the rounds (after one round to warm the caches).
void BM_MapTourFrames(benchmark::State& state)
{
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    TimedMapScreen screen(static_cast<int>(state.range(0)));
    if (!screen.Usable(state)) {
        return;
    }
    screen.Frames(30);  // the pins are built and the drawer closed
    PlayTour(screen, 0);
    screen.timing = true;
    int round = 1;
    for (auto _ : state) {
        PlayTour(screen, round++);
    }
    std::vector<double> sorted = screen.frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["pins"] = static_cast<double>(state.range(0));
    state.counters["frames"] = static_cast<double>(sorted.size());
    state.counters["p50_ms"] = bench::Percentile(sorted, 0.5);
    state.counters["p99_ms"] = bench::Percentile(sorted, 0.99);
    state.counters["max_ms"] = sorted.back();
    state.counters["chip_pins_shown"] = screen.shownByChip;
    state.counters["chip_input_max_ms"] =
        *std::max_element(screen.chipInputs.begin(), screen.chipInputs.end());
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_MapTourFrames)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

namespace {

double WallMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Opening the photo viewer from a pin's drawer on the shipped garden, at 60 frames a second as a
// visitor would: the drawer opens, and 20 frames later its first thumbnail is tapped. The thread
// CPU and the wall time (which counts the waits for pictures decoding on other threads) of the
// frame of the release, which opens the viewer, and of the worst of the 10 frames after it, in
// milliseconds: the mean over fresh screens (no photo is decoded before) and the worst of them.
void BM_PhotoViewerOpening(benchmark::State& state)
{
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    std::vector<double> openCpu;
    std::vector<double> openWall;
    std::vector<double> afterWall;
    for (auto _ : state) {
        TimedMapScreen screen(0);
        if (!screen.Usable(state)) {
            return;
        }
        double cpu = 0;
        double wall = 0;
        auto paced = [&](int frames) {
            cpu = wall = 0;
            for (int i = 0; i < frames; ++i) {
                const auto due = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
                const double startCpu = ThreadMilliseconds();
                const double startWall = WallMilliseconds();
                screen.Frame();
                cpu = std::max(cpu, ThreadMilliseconds() - startCpu);
                wall = std::max(wall, WallMilliseconds() - startWall);
                std::this_thread::sleep_until(due);
            }
        };
        paced(30);  // the pins are built and the drawer closed
        garden::MapDirector::Instance()->ClickOnMarker("Maidenhair Tree");
        paced(20);
        ui::Element* photos = screen.panel().visualTree().Q("Photos");
        if (!photos || photos->childCount() == 0) {
            state.SkipWithError("the drawer shows no thumbnail");
            return;
        }
        const ui::Vec2 at = photos->ChildAt(0)->worldBound().center();
        screen.touches().FingerDown(0, at.x, at.y);
        paced(1);
        screen.touches().FingerUp(0, at.x, at.y);
        paced(1);
        openCpu.push_back(cpu);
        openWall.push_back(wall);
        paced(10);
        afterWall.push_back(wall);
        if (!garden::MediaViewer::Instance()->enabled()) {
            state.SkipWithError("the tap did not open the viewer");
            return;
        }
    }
    const auto mean = [](const std::vector<double>& values) {
        return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    };
    const auto worst = [](const std::vector<double>& values) {
        return *std::max_element(values.begin(), values.end());
    };
    state.counters["open_cpu_ms"] = mean(openCpu);
    state.counters["open_cpu_max_ms"] = worst(openCpu);
    state.counters["open_wall_ms"] = mean(openWall);
    state.counters["open_wall_max_ms"] = worst(openWall);
    state.counters["after_wall_max_ms"] = worst(afterWall);
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_PhotoViewerOpening)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

}  // namespace
