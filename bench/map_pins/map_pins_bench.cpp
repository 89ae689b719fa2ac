// The map screen's pins at several garden sizes: building the toggles and pins, and one change of
// a category toggle (the drawer closes and every pin's display is set again).
#include "data/data_manager.h"
#include "map/map_director.h"
#include "map/map_init.h"
#include "media/media_viewer.h"
#include "platform/engine/engine.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_document.h"
#include "shell/toggle_button.h"
#include "support/generated_garden.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr double kFrame = 1.0 / 60;

// The map screen with a generated garden of `pois` points, its toggles and pins built.
struct MapScreen
{
    ui::Panel panel;
    engine::Player player{engine::PlayerOptions{GARDEN_ASSETS_DIR}};
    garden::MapDirector* director = nullptr;
    std::string firstCategory;

    explicit MapScreen(int pois)
    {
        ui::InstallUi(player, panel);
        engine::GameObject* screen = player.CreateObject("MapScreen");
        auto document = player.Find<ui::DocumentLibrary>()->Template(player.AssetPath("ui/map/map.uxml"));
        screen->AddComponent(std::make_unique<ui::UIDocument>(document.value()));
        auto* data = screen->AddComponent<garden::DataManager>();
        // Before anything has looked a point up, so no index holds the shipped garden.
        data->gardenData = garden::GeneratedGardenData(pois);
        firstCategory = data->gardenData.categories.front().name;
        auto viewer = std::make_unique<garden::MediaViewer>();
        viewer->SetEnabled(false);
        screen->AddComponent(std::move(viewer));
        director = screen->AddComponent<garden::MapDirector>();
        screen->AddComponent<garden::MapInit>();
    }

    void Step(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            player.Step(kFrame);
        }
    }
    garden::ToggleButton* FirstToggle() { return panel.visualTree().Q<garden::ToggleButton>(firstCategory); }
};

void BM_BuildTogglesAndPins(benchmark::State& state)
{
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    std::unique_ptr<MapScreen> screen;
    for (auto _ : state) {
        state.PauseTiming();
        screen.reset();
        screen = std::make_unique<MapScreen>(static_cast<int>(state.range(0)));
        screen->Step(5);
        state.ResumeTiming();
        // The frame in which the builder's delayed call runs, and the layout pass after it.
        screen->Step(2);
    }
    if (!screen->FirstToggle()) {
        state.SkipWithError("no toggles were built");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildTogglesAndPins)
    ->Arg(37)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_CategoryToggleChange(benchmark::State& state)
{
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    MapScreen screen(static_cast<int>(state.range(0)));
    screen.Step(12);
    garden::ToggleButton* toggle = screen.FirstToggle();
    if (!toggle) {
        state.SkipWithError("no toggles were built");
        return;
    }
    for (auto _ : state) {
        toggle->ToggleValue();
    }
    state.counters["pins"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CategoryToggleChange)->Arg(37)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
