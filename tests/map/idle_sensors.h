#pragma once

#include "backends/sim/sim_location.h"
#include "backends/sim/simulated_radio.h"
#include "platform/devices/beacon_plugin.h"
#include "platform/engine/player.h"
#include "sensing/sensing_components.h"

#include <memory>

// Registers the sensing components of the Map scene's explorer object and provides them with
// plug-ins that are never pumped, so that they stay idle. The plug-ins outlive every player.
inline void AddIdleSensors(engine::Player& player)
{
    static devices::BeaconPlugin bluetooth{std::make_unique<backends::sim::SimulatedRadio>()};
    static backends::sim::SimLocation location;  // never fed: the GPS stays initializing
    garden::RegisterSensingComponents(player.registry());
    player.Provide<devices::BluetoothLE>(&bluetooth);
    player.Provide<devices::LocationService>(&location);
}
