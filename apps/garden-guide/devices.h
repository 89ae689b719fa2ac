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
// device actions it writes to, and whether the run is headless.
struct DeviceContext
{
    const engine::Configuration& configuration;
    devices::ActionRecord& record;
    bool headless = false;
};

// Backends asked for by name, facility -> backend ("browser" -> "sim"): from the command line
// (--device FACILITY=BACKEND), over the configuration's "devices" object.
using DeviceChoices = std::map<std::string, std::string>;

// The devices of a run: one backend per facility of the table in devices.cpp, each provided to
// the player as its facility's interface (components find it with player().Find<Interface>()),
// and the device phase that lets each deliver what it received once a frame, before Update.
//
// A facility's backend is the one asked for, else the first of its table row that is available
// here, where a headless run skips those that reach the outside world (launch programs, use a
// radio); the simulated one at the end of every row is always there. Must outlive the player
// (its components reach the devices until their end, and its device phase calls them); main
// thread only.
class Devices
{
public:
    // The record of device actions is the file GARDEN_RECORD names. An unknown facility or
    // backend, a backend not available here, or a record that cannot be opened, is an error.
    static engine::Result<std::unique_ptr<Devices>> Build(engine::Player& player,
                                                          const engine::Configuration& configuration,
                                                          const DeviceChoices& choices, bool headless);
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
