/*
 * Collects adapter changes, injected advertisements and a walk between pumps; Pump reports them in
 * that order, the adapter's state first.
 */
#include "backends/sim/simulated_radio.h"

#include "platform/devices/bluetooth_le.h"

#include <utility>

namespace backends::sim {

void SimulatedRadio::SetAdapter(Adapter adapter)
{
    // A change stays pending until reported, even if the adapter is switched back before the pump.
    _stateToReport = _stateToReport || adapter != _adapter;
    _adapter = adapter;
}

void SimulatedRadio::Open()
{
    _opened = true;
    _stateToReport = true;
}

// As a phone does when the visitor agrees: an adapter that is there comes on.
void SimulatedRadio::SetPowered(bool on)
{
    if (_adapter != Adapter::Absent) {
        SetAdapter(on ? Adapter::On : Adapter::Off);
    }
}

void SimulatedRadio::Pump(double now, devices::BeaconRadioReports& reports)
{
    // Before Open the flag is left untouched, as the exchange is not reached.
    if (_opened && std::exchange(_stateToReport, false)) {
        switch (_adapter) {
            case Adapter::On:
                reports.RadioReady();
                break;
            case Adapter::Off:
                reports.RadioFailed(std::string(devices::kBluetoothNotEnabled));
                break;
            case Adapter::Absent:
                reports.RadioFailed(kNoAdapter);
                break;
        }
    }
    // The list is emptied first, so advertisements injected by a report wait for the next pump.
    // Those not heard now are dropped.
    for (const auto& advertisement : std::exchange(_injected, {})) {
        if (Hearing()) {
            reports.RadioAdvertisement(advertisement);
        }
    }
    // The walk advances even when nothing is heard, so missed advertisements do not arrive in a
    // burst later.
    if (_walk) {
        _walk->AdvanceTo(now, [&](const devices::BeaconAdvertisement& advertisement) {
            if (Hearing()) {
                reports.RadioAdvertisement(advertisement);
            }
        });
    }
}

}  // namespace backends::sim
