/*
 * Stands between the app's callbacks and one radio. Requests go to the radio at once, while its
 * reports come back through the private overrides as Pump runs. Errors found in a request itself
 * wait in _pendingErrors, so that no callback runs inside the call that caused it. Initialize
 * should come before ScanForBeacons, because a queued error with no error callback set is
 * discarded at the next Pump.
 */
#include "platform/devices/beacon_plugin.h"

#include "platform/engine/log.h"

#include <algorithm>
#include <utility>

namespace devices {

BeaconPlugin::BeaconPlugin(std::unique_ptr<BeaconRadio> radio) : _radio(std::move(radio))
{}

void BeaconPlugin::Pump(double now)
{
    // A callback may hand over new errors or drop the callbacks: deliver from a copy.
    for (const std::string& message : std::exchange(_pendingErrors, {})) {
        if (auto error = _error) {
            error(message);
        }
    }
    _radio->Pump(now, *this);
}

void BeaconPlugin::Initialize(BleInitOptions options, ReadyCallback ready, ErrorCallback error)
{
    // Stored before the role check, so that the error queued there finds its callback at the next
    // Pump.
    _ready = std::move(ready);
    _error = std::move(error);
    if (!options.asCentral) {
        _pendingErrors.push_back("only the central role is supported");
        return;
    }
    _radio->Open();
}

void BeaconPlugin::DeInitialize()
{
    StopScan();
    _ready = nullptr;
    _error = nullptr;
    // Errors still queued must not reach the callbacks of a later Initialize.
    _pendingErrors.clear();
}

void BeaconPlugin::EnableBluetooth(bool on)
{
    _radio->SetPowered(on);
}

std::optional<BeaconUuid> BeaconPlugin::RegionUuid(std::string_view entry)
{
    // The first colon splits the entry. The identifier must not be empty but is otherwise unused:
    // only the UUID filters.
    const auto colon = entry.find(':');
    if (colon == std::string_view::npos || colon + 1 == entry.size()) {
        return std::nullopt;
    }
    return ParseBeaconUuid(entry.substr(0, colon));
}

void BeaconPlugin::ScanForBeacons(const std::vector<std::string>& regions, ReadingCallback reading)
{
    // Collected aside, so a malformed entry leaves a running scan with its old regions and
    // callback.
    std::vector<BeaconUuid> uuids;
    for (const std::string& entry : regions) {
        auto uuid = RegionUuid(entry);
        if (!uuid) {
            _pendingErrors.push_back("bad beacon region \"" + entry + "\": expected UUID:identifier");
            return;
        }
        uuids.push_back(*uuid);
    }
    _regions = std::move(uuids);
    _reading = std::move(reading);
    // A scan already running only gets the new filter and callback; discovery is not started
    // twice.
    if (!_scanning) {
        _scanning = true;
        _radio->StartDiscovery();
    }
}

void BeaconPlugin::StopScan()
{
    _reading = nullptr;
    if (_scanning) {
        _scanning = false;
        _radio->StopDiscovery();
    }
}

void BeaconPlugin::Log(std::string_view text)
{
    engine::Log::Info(text);
}

BeaconProximity BeaconPlugin::ProximityOf(int rssi, int power)
{
    if (rssi == 0 || power == 0) {
        return BeaconProximity::Unknown;
    }
    // With the free-space exponent 2: nearer than 0.5 m, up to about 3 m, farther.
    const int loss = power - rssi;
    // With power -59, an RSSI of -52 gives loss -7, Immediate; -68 gives 9, Near; -69 gives 10,
    // Far.
    if (loss < -6) {
        return BeaconProximity::Immediate;
    }
    if (loss <= 9) {
        return BeaconProximity::Near;
    }
    return BeaconProximity::Far;
}

void BeaconPlugin::RadioReady()
{
    // Called through a copy, since the callback may call DeInitialize, which clears _ready.
    if (auto ready = _ready) {
        ready();
    }
}

void BeaconPlugin::RadioFailed(const std::string& message)
{
    if (auto error = _error) {
        error(message);
    }
}

bool BeaconPlugin::InRegions(const BeaconUuid& uuid) const
{
    return _regions.empty() || std::find(_regions.begin(), _regions.end(), uuid) != _regions.end();
}

void BeaconPlugin::RadioAdvertisement(const BeaconAdvertisement& advertisement)
{
    if (!_scanning || !_reading || !InRegions(advertisement.uuid)) {
        return;
    }
    // Without the flag, a first UUID equal to the initial _lastUuid would pass as formatted while
    // the buffer is still unwritten.
    if (!_hasUuidText || advertisement.uuid != _lastUuid) {
        FormatBeaconUuid(advertisement.uuid, _uuidText);
        _lastUuid = advertisement.uuid;
        _hasUuidText = true;
    }
    BeaconReading reading;
    reading.uuid = std::string_view(_uuidText.data(), _uuidText.size());
    reading.major = advertisement.major;
    reading.minor = advertisement.minor;
    reading.rssi = advertisement.rssi;
    reading.power = advertisement.power;
    reading.proximity = ProximityOf(reading.rssi, reading.power);
    // The callback may stop the scan, which drops it while it runs: call a copy.
    auto callback = _reading;
    callback(reading);
}

}  // namespace devices
