#pragma once

#include "data/garden_records.h"
#include "platform/devices/bluetooth_le.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "sensing/beacon_item_map.h"

#include <string>

namespace garden {

// Listens for the garden's iBeacons through the Bluetooth LE plug-in (the player's
// devices::BluetoothLE): runs its scan in a fixed duty cycle (0.5 s idle, 10 s scanning), keeps
// the latest reading of every beacon heard, with an estimated distance, and raises
// BeaconsDetected with all of them after each advertisement. Main thread only.
class BeaconScanner : public engine::Component
{
public:
    // The proximity UUID of the garden's beacons, any major and minor.
    static constexpr const char* kRegion = "e2c56db5-dffb-48d2-b060-d0f5a71096e0:a";

    // Raised after every advertisement with the scanner's own map, which handlers only read.
    engine::Event<const BeaconItemMap&> BeaconsDetected;

    // The log-distance path-loss estimate 10^((signalPower - rssi) / (10 * nValue)), metres.
    static float Distance(float signalPower, float rssi, float nValue);
    // A reading from one advertisement; its distance uses the exponent 2.5, and stays 0 when the
    // beacon advertises no calibrated power.
    static BeaconItem PopulateBeacon(const devices::BeaconReading& beaconData);

    const BeaconItemMap& beacons() const { return _iBeaconItems; }

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnInitialized();
    void OnInitializeError(const std::string& message);
    void OnReading(const devices::BeaconReading& reading);

    devices::BluetoothLE* _ble = nullptr;  // the player's; outlives the scene's components
    float _timeout = 0;                    // the current phase's countdown; idle while not above 0
    const float _startScanTimeout = 10;
    const float _startScanDelay = 0.5f;
    bool _startScan = true;  // what the end of the current phase does: start (true) or stop a scan
    BeaconItemMap _iBeaconItems;
    std::string _key;  // reused for every reading
};

}  // namespace garden
