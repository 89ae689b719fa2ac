/*
 * Assembles the Map scene on the headless screen, stopping at the first problem and leaving it for
 * Usable to report.
 */
#include "support/map_screen.h"

#include "backends/sim/simulated_radio.h"
#include "data/data_manager.h"
#include "garden-guide/register_components.h"
#include "support/generated_garden.h"

namespace bench {

MapScreen::MapScreen(int pois)
    : _bluetooth(std::make_unique<backends::sim::SimulatedRadio>()),
      _player(engine::PlayerOptions{GARDEN_ASSETS_DIR})
{
    // The base class may already have failed, and drawing() would then be empty.
    if (_problem) {
        return;
    }
    drawing().Attach(_panel);
    _player.SetScreenSize(kWidth, kHeight);
    garden::InstallGuide(_player, _panel);
    _player.Provide<devices::BluetoothLE>(&_bluetooth);
    // Made before the scene loads, so touches() is empty only when the drawing failed.
    _touches.emplace(_player, _panel);
    if (auto loaded = _player.LoadScene("Map"); !loaded) {
        _problem = loaded.error().ToString();
        return;
    }
    if (pois > 0) {
        // Before the pins are built and anything has looked a point up.
        garden::DataManager::Instance()->gardenData = garden::GeneratedGardenData(pois);
    }
}

}  // namespace bench
