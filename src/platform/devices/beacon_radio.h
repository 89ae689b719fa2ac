#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devices {

// A proximity UUID as its 16 bytes, most significant first.
using BeaconUuid = std::array<std::uint8_t, 16>;

// Reads "e2c56db5-dffb-48d2-b060-d0f5a71096e0" (hex digits of either case); none for anything else.
std::optional<BeaconUuid> ParseBeaconUuid(std::string_view text);
// Writes the lower-case, hyphenated 8-4-4-4-12 text of `uuid` into `out`.
void FormatBeaconUuid(const BeaconUuid& uuid, std::array<char, 36>& out);
std::string BeaconUuidText(const BeaconUuid& uuid);

// One iBeacon advertisement as a radio hears it.
struct BeaconAdvertisement
{
    BeaconUuid uuid{};
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::int8_t power = 0;  // calibrated power the beacon advertises, dBm
    std::int16_t rssi = 0;  // received signal strength, dBm
};

// What a radio reports to the plug-in; called only from inside BeaconRadio::Pump.
class BeaconRadioReports
{
public:
    virtual ~BeaconRadioReports() = default;
    virtual void RadioReady() = 0;
    virtual void RadioFailed(const std::string& message) = 0;
    virtual void RadioAdvertisement(const BeaconAdvertisement& advertisement) = 0;
};

// A Bluetooth LE backend: the adapter and its discovery. The requests return at once; their
// outcome is reported from a later Pump. Main thread only.
class BeaconRadio
{
public:
    virtual ~BeaconRadio() = default;
    // Gets the adapter ready; reports RadioReady, or RadioFailed with the reason. Opening again
    // reports the current state again.
    virtual void Open() = 0;
    // Switches the adapter on or off; becoming ready again is reported.
    virtual void SetPowered(bool on) = 0;
    // Advertisements are reported only between these two.
    virtual void StartDiscovery() = 0;
    virtual void StopDiscovery() = 0;
    // Handles what has arrived since the last call, without blocking. `now` is the frame's game
    // time in seconds.
    virtual void Pump(double now, BeaconRadioReports& reports) = 0;
};

}  // namespace devices
