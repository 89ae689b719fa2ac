/*
 * Stands in for the Bluetooth plug-in by recording each request as text and keeping the callbacks
 * it is given. A test plays the device by calling `ready` or `error` itself and by sending
 * readings through Advertise. Initialize fills the first two callbacks and ScanForBeacons the
 * third; StopScan drops only the third, DeInitialize all of them.
 */
#pragma once

#include "platform/devices/bluetooth_le.h"

#include <string>
#include <vector>

// A Bluetooth LE plug-in that writes down what it is asked and lets the test answer, as the
// device phase would, between frames.
class FakeBluetoothLE : public devices::BluetoothLE
{
public:
    // Holds the requests in order. Log lines are kept apart, so tests can compare this list
    // exactly.
    std::vector<std::string> calls;
    std::vector<std::string> logLines;
    devices::BleInitOptions options;
    // Empty before Initialize and after DeInitialize, and calling it then would throw, so check it
    // first.
    ReadyCallback ready;
    ErrorCallback error;
    ReadingCallback reading;
    std::vector<std::string> regions;

    void Initialize(devices::BleInitOptions initOptions, ReadyCallback onReady,
                    ErrorCallback onError) override
    {
        calls.push_back("Initialize");
        options = initOptions;
        ready = std::move(onReady);
        error = std::move(onError);
    }
    void DeInitialize() override
    {
        calls.push_back("DeInitialize");
        ready = nullptr;
        error = nullptr;
        reading = nullptr;
    }
    void SetScanMode(devices::BleScanMode mode) override
    {
        // Any mode but the expected one is recorded as "other", which makes an exact comparison
        // fail.
        calls.push_back(mode == devices::BleScanMode::LowLatency ? "ScanMode LowLatency" : "ScanMode other");
    }
    void SetConnectionPriority(devices::BleConnectionPriority priority) override
    {
        calls.push_back(priority == devices::BleConnectionPriority::High ? "Priority High"
                                                                         : "Priority other");
    }
    void EnableBluetooth(bool on) override { calls.push_back(on ? "Enable on" : "Enable off"); }
    void ScanForBeacons(const std::vector<std::string>& scanRegions, ReadingCallback onReading) override
    {
        calls.push_back("Scan");
        regions = scanRegions;
        reading = std::move(onReading);
    }
    void StopScan() override
    {
        calls.push_back("Stop");
        reading = nullptr;
    }
    // Copies the text, as a view does not keep it alive.
    void Log(std::string_view text) override { logLines.emplace_back(text); }

    // One advertisement, delivered only while a scan runs.
    bool Advertise(std::string_view uuid, int major, int minor, int rssi, int power,
                   devices::BeaconProximity proximity = devices::BeaconProximity::Near)
    {
        // The reading callback doubles as the sign that a scan is running.
        if (!reading) {
            return false;
        }
        reading(devices::BeaconReading{uuid, major, minor, rssi, power, proximity});
        return true;
    }
};
