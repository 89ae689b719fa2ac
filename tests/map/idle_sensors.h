#pragma once

#include "backends/sim/sim_location.h"
#include "backends/sim/simulated_radio.h"
#include "explorer/explorer_components.h"
#include "platform/devices/audio_source.h"
#include "platform/devices/beacon_plugin.h"
#include "platform/engine/player.h"
#include "sensing/sensing_components.h"

#include <memory>

// Registers the components of the Map scene's explorer object (the sensing ones, its sound
// source and the explorer) and provides the sensors with plug-ins that are never pumped, so that
// they stay idle. The plug-ins outlive every player.
inline void AddIdleSensors(engine::Player& player)
{
    static devices::BeaconPlugin bluetooth{std::make_unique<backends::sim::SimulatedRadio>()};
    static backends::sim::SimLocation location;  // never fed: the GPS stays initializing
    garden::RegisterSensingComponents(player.registry());
    garden::RegisterExplorerComponents(player.registry());
    devices::RegisterDeviceComponents(player.registry());
    player.Provide<devices::BluetoothLE>(&bluetooth);
    player.Provide<devices::LocationService>(&location);
}
