// One frame of the map screen while two fingers pinch, with thousands of pins on the map.
#include "backends/sim/simulated_radio.h"
#include "data/data_manager.h"
#include "explorer/explorer_components.h"
#include "map/map_components.h"
#include "map/map_director.h"
#include "media/media_viewer.h"
#include "platform/devices/audio_source.h"
#include "platform/devices/beacon_plugin.h"
#include "platform/engine/engine.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_document.h"
#include "sensing/sensing_components.h"
#include "shell/shell_components.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr double kFrame = 1.0 / 60;

void AddPins(ui::Element& pins, int count)
{
    std::srand(7);
    for (int i = 0; i < count; ++i) {
        auto pin = std::make_unique<ui::Element>("pin" + std::to_string(i));
        pin->style().SetPosition(ui::Position::Absolute);
        pin->style().SetLeft(ui::Length::Px(static_cast<float>(std::rand() % 2200)));
        pin->style().SetTop(ui::Length::Px(static_cast<float>(std::rand() % 1850)));
        pin->style().SetWidth(ui::Length::Px(94));
        pin->style().SetHeight(ui::Length::Px(135));
        pin->style().SetTransformOrigin({ui::Length::Px(47), ui::Length::Px(135), 0});
        pins.Add(std::move(pin));
    }
}

void BM_PinchFrameWithPins(benchmark::State& state)
{
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    devices::BeaconPlugin bluetooth{std::make_unique<backends::sim::SimulatedRadio>()};
    ui::Panel panel;
    engine::Player player{engine::PlayerOptions{GARDEN_ASSETS_DIR}};
    ui::InstallUi(player, panel);
    garden::RegisterDataComponents(player.registry());
    garden::RegisterMediaComponents(player.registry());
    garden::RegisterMapComponents(player.registry());
    garden::RegisterSensingComponents(player.registry());
    garden::RegisterExplorerComponents(player.registry());
    devices::RegisterDeviceComponents(player.registry());
    player.Provide<devices::BluetoothLE>(&bluetooth);  // never pumped: the explorer's scanner idles
    garden::RegisterShellComponents(player.registry());
    ui::InputQueue touches{player, panel};
    if (auto loaded = player.LoadScene("Map"); !loaded) {
        state.SkipWithError(loaded.error().ToString().c_str());
        return;
    }
    AddPins(*panel.visualTree().Q("Pins"), static_cast<int>(state.range(0)));
    player.Step(kFrame);
    touches.FingerDown(0, 400, 1000);
    touches.FingerDown(1, 680, 1000);
    player.Step(kFrame);
    player.Step(kFrame);
    float spread = 0;
    for (auto _ : state) {
        // The fingers breathe in and out so that every frame changes the scale.
        spread = spread >= 80 ? 0 : spread + 1;
        touches.FingerMove(1, 680 + spread, 1000);
        player.Step(kFrame);
    }
    state.counters["pins"] = static_cast<double>(state.range(0));
    state.counters["scale"] = garden::MapDirector::Instance()->currentScale();
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_PinchFrameWithPins)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
