#pragma once

#include "backends/sim/garden_walk.h"
#include "backends/sim/simulated_radio.h"
#include "data/garden_records.h"
#include "garden-guide/script.h"
#include "platform/devices/beacon_plugin.h"
#include "platform/devices/device.h"
#include "platform/engine/player.h"
#include "platform/engine/result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garden {

// Which Bluetooth LE plug-in a run uses: "bluez", "sim", "replay:FILE" or "none".
struct BleChoice
{
    enum class Kind
    {
        BlueZ,
        Sim,
        Replay,
        None
    };
    Kind kind = Kind::Sim;
    std::string file;  // the advertisement log of a replay

    static engine::Result<BleChoice> Parse(std::string_view text);
    std::string ToString() const;
    friend bool operator==(const BleChoice&, const BleChoice&) = default;
};

// The run's Bluetooth LE plug-in over the chosen radio, provided to the player as its
// devices::BluetoothLE, with the script's controls of the simulated radio (the player's
// Bluetooth service). The device phase pumps it on the player's game time. Must outlive the
// player's components; main thread only.
class Bluetooth : public devices::Device
{
public:
    // The plug-in of `choice`, every advertisement heard logged to `recordFile` when it is not
    // empty; a replay log or a record file that cannot be used is an error.
    static engine::Result<std::unique_ptr<Bluetooth>> Start(const BleChoice& choice,
                                                            const std::string& recordFile,
                                                            engine::Player& player);

    void Deliver() override { _plugin->Pump(_player.time().time); }

    devices::BeaconPlugin& plugin() { return *_plugin; }
    const BleChoice& choice() const { return _choice; }
    // The simulated walk, once a script started one; null otherwise.
    const backends::sim::GardenWalk* walk() const { return _simulated ? _simulated->walk() : nullptr; }

    // The script's lines; each an error when the run's plug-in is not the simulated one.
    engine::Result<void> Advertise(const script::Beacon& beacon);
    // Reads the walk file (as given, else under the assets) and its garden file.
    engine::Result<void> StartWalk(const std::string& file);
    engine::Result<void> SetAdapter(script::Bluetooth::State state);

private:
    explicit Bluetooth(engine::Player& player) : _player(player) {}
    engine::Result<backends::sim::SimulatedRadio*> Simulated(const char* line);

    engine::Player& _player;
    BleChoice _choice;
    std::unique_ptr<devices::BeaconPlugin> _plugin;
    backends::sim::SimulatedRadio* _simulated = nullptr;  // the plug-in's radio, when simulated
};

// The garden's beacons at their POIs' map positions, in file order; POIs without a usable beacon
// (or whose beacon numbers do not fit an iBeacon) are left out.
std::vector<backends::sim::PlacedBeacon> PlacedBeacons(const GardenData& garden);

}  // namespace garden
