#pragma once

#include "platform/devices/beacon_radio.h"
#include "platform/devices/bluetooth_le.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace devices {

// The Bluetooth LE plug-in over one radio: keeps the callbacks and the region filter, and hands
// the radio's reports to the callbacks when the device phase pumps it. Main thread only.
class BeaconPlugin : public BluetoothLE, private BeaconRadioReports
{
public:
    explicit BeaconPlugin(std::unique_ptr<BeaconRadio> radio);

    // The device phase: delivers what is due and what the radio has heard. `now` is game time.
    void Pump(double now);

    BeaconRadio& radio() { return *_radio; }
    bool scanning() const { return _scanning; }
    BleScanMode scanMode() const { return _scanMode; }
    BleConnectionPriority connectionPriority() const { return _priority; }

    // BluetoothLE
    void Initialize(BleInitOptions options, ReadyCallback ready, ErrorCallback error) override;
    void DeInitialize() override;
    void SetScanMode(BleScanMode mode) override { _scanMode = mode; }
    void SetConnectionPriority(BleConnectionPriority priority) override { _priority = priority; }
    void EnableBluetooth(bool on) override;
    void ScanForBeacons(const std::vector<std::string>& regions, ReadingCallback reading) override;
    void StopScan() override;
    void Log(std::string_view text) override;

    // The UUID of a region entry "UUID:identifier", or none when the entry is malformed.
    static std::optional<BeaconUuid> RegionUuid(std::string_view entry);
    // The proximity class of a reading, from how far its RSSI lies below the advertised power.
    static BeaconProximity ProximityOf(int rssi, int power);

private:
    // BeaconRadioReports
    void RadioReady() override;
    void RadioFailed(const std::string& message) override;
    void RadioAdvertisement(const BeaconAdvertisement& advertisement) override;

    bool InRegions(const BeaconUuid& uuid) const;

    std::unique_ptr<BeaconRadio> _radio;
    ReadyCallback _ready;
    ErrorCallback _error;
    ReadingCallback _reading;
    std::vector<std::string> _pendingErrors;  // delivered at the next pump
    std::vector<BeaconUuid> _regions;         // empty: every iBeacon
    bool _scanning = false;
    BleScanMode _scanMode = BleScanMode::Balanced;
    BleConnectionPriority _priority = BleConnectionPriority::Balanced;
    // The text of the last UUID heard, kept so that a burst of one beacon is formatted once.
    BeaconUuid _lastUuid{};
    std::array<char, 36> _uuidText{};
    bool _hasUuidText = false;
};

}  // namespace devices
