#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace devices {

// The proximity class a platform reports with a beacon reading.
enum class BeaconProximity
{
    Unknown = 0,
    Immediate = 1,
    Near = 2,
    Far = 3
};

// One received iBeacon advertisement. `uuid` is lower-case, hyphenated 8-4-4-4-12 text, the form
// the garden file and the region entry use; it views the plug-in's buffer and is valid only
// during the reading callback.
struct BeaconReading
{
    std::string_view uuid;
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t rssi = 0;   // received signal strength, dBm
    std::int32_t power = 0;  // calibrated power the beacon advertises (signal at 1 m), dBm
    BeaconProximity proximity = BeaconProximity::Unknown;
};

// Part of the error message when the adapter is switched off.
inline constexpr std::string_view kBluetoothNotEnabled = "Bluetooth LE Not Enabled";

enum class BleScanMode
{
    LowPower,
    Balanced,
    LowLatency
};

enum class BleConnectionPriority
{
    Balanced,
    High,
    LowPower
};

struct BleInitOptions
{
    bool asCentral = true;
    bool asPeripheral = false;
    bool askForPermission = true;
};

// The Bluetooth LE plug-in: an iBeacon scanner.
//
// Every callback runs on the main thread in the device phase of a frame, never inside the call
// that handed it over; nothing here blocks a frame. A callback is kept until it is replaced or
// DeInitialize drops it, so its owner must call DeInitialize before it goes.
class BluetoothLE
{
public:
    using ReadyCallback = std::function<void()>;
    using ErrorCallback = std::function<void(const std::string& message)>;
    using ReadingCallback = std::function<void(const BeaconReading& reading)>;

    virtual ~BluetoothLE() = default;

    // Gets the adapter ready: `ready` once it is (and again each time it becomes ready after a
    // failure, such as Bluetooth switched on on request); `error` with a message when it cannot
    // be. A message containing "Bluetooth LE Not Enabled" means the adapter is switched off.
    virtual void Initialize(BleInitOptions options, ReadyCallback ready, ErrorCallback error) = 0;
    // Drops every callback and stops scanning.
    virtual void DeInitialize() = 0;
    // Hints for a phone's radio; BlueZ and the simulated radios have no such settings and keep them.
    virtual void SetScanMode(BleScanMode mode) = 0;
    virtual void SetConnectionPriority(BleConnectionPriority priority) = 0;
    // Asks the system to switch Bluetooth on (or off).
    virtual void EnableBluetooth(bool on) = 0;
    // Scans for the iBeacons of `regions`, entries "UUID:identifier" (any major and minor):
    // `reading` once per received advertisement of a beacon of one of their UUIDs. A malformed
    // entry is an error callback and starts nothing.
    virtual void ScanForBeacons(const std::vector<std::string>& regions, ReadingCallback reading) = 0;
    // No more readings until the next scan starts.
    virtual void StopScan() = 0;
    // Writes `text` to the plug-in's log.
    virtual void Log(std::string_view text) = 0;
};

}  // namespace devices
