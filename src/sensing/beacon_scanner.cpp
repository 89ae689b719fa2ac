/*
 * Runs a Bluetooth LE beacon scan in alternating phases and publishes the readings. Start finds
 * and initialises the plug-in, whose success callback arms the timer that Update counts down to
 * switch between scanning and pausing. A reading becomes a BeaconItem, replaces the earlier one
 * under its key, and the whole map then goes out through BeaconsDetected.
 */
#include "sensing/beacon_scanner.h"

#include "platform/engine/log.h"
#include "platform/engine/player.h"

#include <cmath>

namespace garden {

float BeaconScanner::Distance(float signalPower, float rssi, float nValue)
{
    // With signalPower -59, rssi -79 and nValue 2 the exponent is 20 / 20 = 1, giving 10; equal
    // power and rssi give 1.
    return float(std::pow(10.0, double((signalPower - rssi) / (10 * nValue))));
}

BeaconItem BeaconScanner::PopulateBeacon(const devices::BeaconReading& beaconData)
{
    BeaconItem item;
    item.UUID = std::string(beaconData.uuid);
    item.Major = beaconData.major;
    item.Minor = beaconData.minor;
    item.RSSIValue = beaconData.rssi;
    item.AndroidSignalPower = beaconData.power;
    item.iOSProximity = Proximity(int(beaconData.proximity));
    // A power of 0 skips the calculation and leaves Distance at its initial value; power -59 with
    // rssi -84 gives 25 / 25 = 1, so 10.
    if (beaconData.power != 0) {
        // The difference and the division in single precision, the power of ten in double.
        const float exponent = (float(beaconData.power) - float(beaconData.rssi)) / 25.0f;
        item.Distance = float(std::pow(10.0, double(exponent)));
    }
    return item;
}

void BeaconScanner::Start()
{
    _iBeaconItems.Clear();
    _ble = player().Find<devices::BluetoothLE>();
    if (!_ble) {
        engine::Log::Error("BeaconScanner: no Bluetooth LE plug-in");
        return;
    }
    _ble->Initialize(
        devices::BleInitOptions{.asCentral = true, .asPeripheral = false, .askForPermission = true},
        [this] { OnInitialized(); }, [this](const std::string& message) { OnInitializeError(message); });
}

void BeaconScanner::OnInitialized()
{
    _timeout = _startScanDelay;
    _ble->SetScanMode(devices::BleScanMode::LowLatency);
    _ble->SetConnectionPriority(devices::BleConnectionPriority::High);
}

void BeaconScanner::OnInitializeError(const std::string& message)
{
    _ble->Log("Error: " + message);
    if (message.find(devices::kBluetoothNotEnabled) != std::string::npos) {
        _ble->EnableBluetooth(true);
    }
}

void BeaconScanner::Update()
{
    // A timeout at or below zero means no phase is running; OnInitialized arms the timer.
    if (_timeout <= 0) {
        return;
    }
    _timeout -= time().deltaTime;
    if (_timeout > 0) {
        return;
    }
    // Each phase's length is assigned, not added: the overshoot of this frame is dropped.
    if (_startScan) {
        _startScan = false;
        _timeout = _startScanTimeout;
        _ble->ScanForBeacons({kRegion},
                             [this](const devices::BeaconReading& reading) { OnReading(reading); });
    } else {
        _ble->StopScan();
        _timeout = _startScanDelay;
        _startScan = true;
    }
}

void BeaconScanner::OnReading(const devices::BeaconReading& reading)
{
    BeaconItem item = PopulateBeacon(reading);
    // The key must be built before the item is moved into the map, since it reads item.UUID.
    BeaconKeyInto(_key, item.UUID, item.Major, item.Minor);
    if (!_iBeaconItems.Contains(_key)) {
        engine::Log::Info("new beacon item");
    }
    _iBeaconItems.Store(_key, std::move(item));
    BeaconsDetected.Raise(_iBeaconItems);
}

void BeaconScanner::OnDisable()
{
    if (_ble) {
        _ble->StopScan();
    }
}

void BeaconScanner::OnDestroy()
{
    // Start leaves _ble null when there is no plug-in, so there may be nothing to release.
    if (_ble) {
        _ble->DeInitialize();
        _ble = nullptr;
    }
}

}  // namespace garden
