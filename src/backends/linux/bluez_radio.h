#pragma once

#include "backends/linux/ibeacon_frame.h"
#include "platform/devices/beacon_radio.h"

#include <sdbus-c++/sdbus-c++.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace backends::ble {

// The Bluetooth LE radio of BlueZ over D-Bus (sdbus-c++): the default adapter (the first in
// path order), LE discovery with duplicate data, and the iBeacon frames in the devices'
// ManufacturerData with their RSSI, from InterfacesAdded and PropertiesChanged.
//
// The connection runs no thread of its own: Pump processes what has arrived without blocking,
// and every call to BlueZ is asynchronous, its reply handled in a later Pump.
class BluezRadio : public devices::BeaconRadio
{
public:
    // `busAddress` is a D-Bus address; empty: the system bus (DBUS_SYSTEM_BUS_ADDRESS, else the
    // standard socket). sdbus-c++ 1.2 leaks the connection when an address given here cannot be
    // reached: the app passes none, tests only the address of the bus they started.
    explicit BluezRadio(std::string busAddress = {});
    ~BluezRadio() override;

    // Whether the bus has a BlueZ adapter, asked once and waiting at most `timeoutSeconds`: for
    // choosing a backend at start, never inside a frame.
    static bool AdapterPresent(const std::string& busAddress = {}, double timeoutSeconds = 0.5);

    void Open() override;
    void SetPowered(bool on) override;
    void StartDiscovery() override;
    void StopDiscovery() override;
    void Pump(double now, devices::BeaconRadioReports& reports) override;

    // Devices whose last frame is remembered; at most kMaxDevices.
    size_t deviceCount() const { return _devices.size(); }
    static constexpr size_t kMaxDevices = 4096;

private:
    enum class State
    {
        Closed,
        Waiting,  // the object list was asked for
        Failed,   // no bus, no BlueZ or no adapter: _failure says why
        Off,
        On
    };

    struct Device
    {
        std::optional<IBeaconFrame> frame;
        std::optional<std::int16_t> rssi;
    };

    using Properties = std::map<std::string, sdbus::Variant>;
    using Interfaces = std::map<std::string, Properties>;

    void Connect();
    void OnManagedObjects(const sdbus::Error* error, const std::map<sdbus::ObjectPath, Interfaces>& objects);
    void OnInterfacesAdded(sdbus::Message& message);
    void OnInterfacesRemoved(sdbus::Message& message);
    void OnPropertiesChanged(sdbus::Message& message);
    void AdoptAdapter(const std::string& path, const Properties& properties);
    void SetState(State state, std::string failure = {});
    void ReportState();
    void UpdateDevice(const std::string& path, const Properties& properties, bool advertised);
    void RequestDiscovery(bool start);
    void CallFailed(const char* what, const sdbus::Error* error);

    std::string _busAddress;
    std::unique_ptr<sdbus::IConnection> _connection;
    std::unique_ptr<sdbus::IProxy> _root;     // org.bluez's object manager
    std::unique_ptr<sdbus::IProxy> _adapter;  // the adapter in use
    std::string _adapterPath;
    std::vector<sdbus::Slot> _matches;
    State _state = State::Closed;
    std::string _failure;
    bool _stateToReport = false;
    bool _wantDiscovery = false;
    bool _discoveryRequested = false;  // StartDiscovery was sent to the adapter
    std::unordered_map<std::string, Device> _devices;
    devices::BeaconRadioReports* _reports = nullptr;  // set during Pump
};

}  // namespace backends::ble
