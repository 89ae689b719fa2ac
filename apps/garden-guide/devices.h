#pragma once

#include "platform/devices/action_record.h"
#include "platform/devices/device.h"
#include "platform/engine/configuration.h"
#include "platform/engine/player.h"
#include "platform/engine/result.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace garden {

// What a backend is made with: the configuration (for the backend's own settings), the record of
// device actions it writes to, the run's player (its game time and assets) and whether the run is
// headless.
struct DeviceContext
{
    const engine::Configuration& configuration;
    devices::ActionRecord& record;
    engine::Player& player;
    bool headless = false;
    std::string argument;   // what follows "NAME:" in the choice of a backend that takes one ("replay:FILE")
    std::string beaconLog;  // --record-beacons: where the Bluetooth LE plug-in logs what it hears
};

// Backends asked for by name, facility -> backend ("browser" -> "sim", "ble" -> "replay:FILE"):
// from the command line (--device FACILITY=BACKEND), over the configuration's "devices" object.
using DeviceChoices = std::map<std::string, std::string>;

// The devices of a run: one backend per facility of the table in devices.cpp, each provided to
// the player as its facility's interface (components find it with player().Find<Interface>()),
// and the device phase that lets each deliver what it received once a frame, before Update.
//
// A facility's backend is the one asked for, else the first of its table row that is available
// here, where a headless run skips those that reach the outside world (launch programs, use a
// radio) and every run those that serve only when asked for (a replay of a file); the simulated
// one at the end of every row is always there. A window that falls back to it because a real
// one is missing says so in an information line. Must outlive the player
// (its components reach the devices until their end, and its device phase calls them); main
// thread only.
class Devices
{
public:
    // The record of device actions is the file GARDEN_RECORD names. An unknown facility or
    // backend, a backend not available here or that cannot start (a file it needs), or a record
    // that cannot be opened, is an error. `beaconLog` is --record-beacons.
    static engine::Result<std::unique_ptr<Devices>> Build(engine::Player& player,
                                                          const engine::Configuration& configuration,
                                                          const DeviceChoices& choices, bool headless,
                                                          const std::string& beaconLog = {});
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;
    ~Devices();

    // The name of the backend serving `facility`; empty for a facility the table does not have.
    std::string BackendOf(std::string_view facility) const;
    devices::ActionRecord& record() { return *_record; }

    // "browser: xdg-open, sim; ..." for help texts and errors.
    static std::string Describe();

private:
    Devices() = default;
    void Deliver();

    std::unique_ptr<devices::ActionRecord> _record;
    std::vector<std::pair<std::string, std::unique_ptr<devices::Device>>> _devices;  // facility, backend
    std::map<std::string, std::string> _backends;
};

}  // namespace garden
