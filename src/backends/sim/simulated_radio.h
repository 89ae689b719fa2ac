#pragma once

#include "backends/sim/garden_walk.h"
#include "platform/devices/beacon_radio.h"

#include <memory>
#include <optional>
#include <vector>

namespace backends::sim {

// A radio without hardware: a simulated adapter that can be switched on, off or taken away,
// advertisements handed in one by one (a script's `beacon` lines) and a garden walk.
// Advertisements are heard only while the adapter is on and discovery runs, as with a real radio.
class SimulatedRadio : public devices::BeaconRadio
{
public:
    enum class Adapter
    {
        On,
        Off,
        Absent
    };
    static constexpr const char* kNoAdapter = "no Bluetooth adapter found";

    // The adapter's state from now on (a script's `bluetooth on|off|absent`).
    void SetAdapter(Adapter adapter);
    Adapter adapter() const { return _adapter; }
    // One advertisement, heard at the next pump (if discovery runs then).
    void Inject(const devices::BeaconAdvertisement& advertisement) { _injected.push_back(advertisement); }
    // Replaces the walk; it starts at the next pump.
    void StartWalk(std::unique_ptr<GardenWalk> walk) { _walk = std::move(walk); }
    const GardenWalk* walk() const { return _walk.get(); }
    bool discovering() const { return _discovering; }

    void Open() override;
    void SetPowered(bool on) override;
    void StartDiscovery() override { _discovering = true; }
    void StopDiscovery() override { _discovering = false; }
    void Pump(double now, devices::BeaconRadioReports& reports) override;

private:
    bool Hearing() const { return _discovering && _adapter == Adapter::On; }

    Adapter _adapter = Adapter::On;
    bool _opened = false;
    bool _stateToReport = false;
    bool _discovering = false;
    std::vector<devices::BeaconAdvertisement> _injected;
    std::unique_ptr<GardenWalk> _walk;
};

}  // namespace backends::sim
