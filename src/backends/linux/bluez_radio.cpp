/*
 * Follows one Bluetooth adapter of BlueZ over D-Bus and turns its device signals into beacon
 * advertisements. Open connects, subscribes to signals and asks for the object list; the reply
 * picks the adapter, and from then on signals move the state and feed UpdateDevice. Replies and
 * signals are handled inside Pump, the one time `_reports` is set, so a state reached outside it
 * is kept in `_stateToReport` for the next Pump. The wish to discover (`_wantDiscovery`) is kept
 * apart from the request sent (`_discoveryRequested`), so that discovery can start again when an
 * adapter comes back on.
 */
#include "backends/linux/bluez_radio.h"

#include "platform/devices/bluetooth_le.h"
#include "platform/engine/log.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace backends::ble {
namespace {

constexpr const char* kService = "org.bluez";
constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
constexpr const char* kDeviceInterface = "org.bluez.Device1";
constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// A frame handles at most this many messages, so that a flood cannot hold it up.
constexpr int kMaxMessagesPerPump = 5000;

using ObjectMap = std::map<sdbus::ObjectPath, std::map<std::string, std::map<std::string, sdbus::Variant>>>;

std::unique_ptr<sdbus::IConnection> OpenBus(const std::string& address)
{
    return address.empty() ? sdbus::createSystemBusConnection()
                           : sdbus::createSessionBusConnectionWithAddress(address);
}

// A property of an unexpected type is treated like a missing one, since get<T> would throw on it.
template <class T>
std::optional<T> ValueOf(const std::map<std::string, sdbus::Variant>& properties, const char* name)
{
    auto found = properties.find(name);
    if (found == properties.end() || !found->second.containsValueOfType<T>()) {
        return std::nullopt;
    }
    return found->second.get<T>();
}

// The iBeacon frame among a device's manufacturer data (company -> bytes), if it has one.
std::optional<IBeaconFrame> FrameOf(const sdbus::Variant& value)
{
    using ManufacturerData = std::map<std::uint16_t, sdbus::Variant>;
    if (!value.containsValueOfType<ManufacturerData>()) {
        return std::nullopt;
    }
    // Entries are tried in order of company id, and the first that parses as an iBeacon frame
    // wins. Values that are not byte arrays are skipped.
    for (const auto& [company, bytes] : value.get<ManufacturerData>()) {
        if (!bytes.containsValueOfType<std::vector<std::uint8_t>>()) {
            continue;
        }
        const auto data = bytes.get<std::vector<std::uint8_t>>();
        if (auto frame = ParseIBeaconFrame(company, data)) {
            return frame;
        }
    }
    return std::nullopt;
}

// The character after the parent must be a slash: /org/bluez/hci1/dev_A is under /org/bluez/hci1,
// but /org/bluez/hci10/dev_A is not. An empty parent matches nothing, so devices are ignored while
// no adapter is in use.
bool IsUnder(const std::string& path, const std::string& parent)
{
    return !parent.empty() && path.size() > parent.size() && path.compare(0, parent.size(), parent) == 0 &&
           path[parent.size()] == '/';
}

}  // namespace

BluezRadio::BluezRadio(std::string busAddress) : _busAddress(std::move(busAddress))
{}

BluezRadio::~BluezRadio() = default;

// Uses a connection of its own and a blocking call, unlike the rest of the class; 0.5 seconds
// becomes 500000 microseconds. An adapter counts even when it is switched off, and a D-Bus error
// or time-out gives false.
bool BluezRadio::AdapterPresent(const std::string& busAddress, double timeoutSeconds)
{
    try {
        auto connection = OpenBus(busAddress);
        auto root = sdbus::createProxy(*connection, kService, "/");
        ObjectMap objects;
        root->callMethod("GetManagedObjects")
            .onInterface(kObjectManager)
            .withTimeout(std::chrono::microseconds(std::int64_t(timeoutSeconds * 1e6)))
            .storeResultsTo(objects);
        return std::any_of(objects.begin(), objects.end(),
                           [](const auto& object) { return object.second.count(kAdapterInterface) > 0; });
    } catch (const sdbus::Error&) {
        return false;
    }
}

void BluezRadio::Open()
{
    // Set even when already connected, so the caller hears the current state again. It also makes
    // a second failure with the same text reported, which SetState would otherwise take for no
    // change.
    _stateToReport = true;
    if (_state == State::Closed || _state == State::Failed) {
        Connect();
    }
}

void BluezRadio::Connect()
{
    _matches.clear();
    _adapter.reset();
    _root.reset();
    _adapterPath.clear();
    _devices.clear();
    try {
        // A connection that still stands, for example after no adapter was found, is used again;
        // only the subscriptions and proxies are made anew.
        if (!_connection) {
            _connection = OpenBus(_busAddress);
        }
        _root = sdbus::createProxy(*_connection, kService, "/");
        const std::string signal = "type='signal',";
        // The subscriptions come before the request for the object list, so that an object
        // appearing after BlueZ built its reply is still announced by a signal.
        _matches.push_back(
            _connection->addMatch(signal + "interface='" + kObjectManager + "',member='InterfacesAdded'",
                                  [this](sdbus::Message& message) { OnInterfacesAdded(message); }));
        _matches.push_back(
            _connection->addMatch(signal + "interface='" + kObjectManager + "',member='InterfacesRemoved'",
                                  [this](sdbus::Message& message) { OnInterfacesRemoved(message); }));
        // Many D-Bus services send PropertiesChanged, so the path limits this one to BlueZ's
        // objects.
        _matches.push_back(_connection->addMatch(
            signal + "interface='" + kProperties + "',member='PropertiesChanged',path_namespace='/org/bluez'",
            [this](sdbus::Message& message) { OnPropertiesChanged(message); }));
        // Assigned directly rather than through SetState, as there is nothing to report yet. The
        // reply then always differs from Waiting and is reported.
        _state = State::Waiting;
        _root->callMethodAsync("GetManagedObjects")
            .onInterface(kObjectManager)
            .uponReplyInvoke([this](const sdbus::Error* error, const ObjectMap& objects) {
                OnManagedObjects(error, objects);
            });
    } catch (const sdbus::Error& e) {
        // The subscriptions and the proxy belong to the connection, so they go before it. With
        // `_connection` null, the next Open starts from a new one.
        _matches.clear();
        _root.reset();
        _connection.reset();
        SetState(State::Failed, "cannot reach the D-Bus system bus: " + e.getMessage());
    }
}

void BluezRadio::OnManagedObjects(const sdbus::Error* error, const ObjectMap& objects)
{
    if (error) {
        SetState(State::Failed,
                 "BlueZ does not answer on D-Bus (" + error->getName() + "): " + error->getMessage());
        return;
    }
    // Objects come sorted by path, so the first adapter is the default one (hci0 before hci1).
    for (const auto& [path, interfaces] : objects) {
        if (auto adapter = interfaces.find(kAdapterInterface); adapter != interfaces.end()) {
            AdoptAdapter(path, adapter->second);
            break;
        }
    }
    if (_adapterPath.empty()) {
        SetState(State::Failed, "no Bluetooth adapter found");
        return;
    }
    // Devices BlueZ already knows: their frames, not their old signal strengths.
    for (const auto& [path, interfaces] : objects) {
        // A second pass, because IsUnder needs the adapter's path. Passing false stores what is
        // known of each device without reporting it as heard.
        if (auto device = interfaces.find(kDeviceInterface);
            device != interfaces.end() && IsUnder(path, _adapterPath)) {
            UpdateDevice(path, device->second, false);
        }
    }
}

// The proxy and the path must be in place before SetState, which may send a discovery request
// through `_adapter` at once. Clearing `_discoveryRequested` makes a still wanted discovery start
// on this adapter too. A missing Powered property counts as off.
void BluezRadio::AdoptAdapter(const std::string& path, const Properties& properties)
{
    _adapterPath = path;
    _adapter = sdbus::createProxy(*_connection, kService, path);
    _discoveryRequested = false;
    SetState(ValueOf<bool>(properties, "Powered").value_or(false) ? State::On : State::Off);
}

void BluezRadio::SetState(State state, std::string failure)
{
    const bool changed = state != _state || failure != _failure;
    _state = state;
    _failure = std::move(failure);
    if (changed || _stateToReport) {
        ReportState();
    }
    // Looked at after the report, because RadioReady may itself lead to StartDiscovery; the flag
    // then keeps the request from going out twice.
    if (_state == State::On && _wantDiscovery && !_discoveryRequested) {
        RequestDiscovery(true);
    }
    // The request does not outlive the On state. After On, Off, On with discovery still wanted,
    // the second On sends it again.
    if (_state != State::On) {
        _discoveryRequested = false;
    }
}

void BluezRadio::ReportState()
{
    if (!_reports) {
        _stateToReport = true;  // at the next pump
        return;
    }
    // Cleared before the callback, so that an Open called from within it can ask for another
    // report.
    _stateToReport = false;
    switch (_state) {
        case State::On:
            _reports->RadioReady();
            break;
        case State::Off:
            _reports->RadioFailed(std::string(devices::kBluetoothNotEnabled));
            break;
        case State::Failed:
            _reports->RadioFailed(_failure);
            break;
        case State::Closed:
        // Nothing to tell yet; leaving Waiting is a change, which SetState reports.
        case State::Waiting:
            break;
    }
}

// Only asks BlueZ to switch. The state follows when PropertiesChanged brings the new Powered
// value; without an adapter nothing happens.
void BluezRadio::SetPowered(bool on)
{
    if (!_adapter) {
        return;
    }
    try {
        _adapter->callMethodAsync("Set")
            .onInterface(kProperties)
            .withArguments(std::string(kAdapterInterface), std::string("Powered"), sdbus::Variant(on))
            .uponReplyInvoke([this](const sdbus::Error* error) { CallFailed("switching Bluetooth", error); });
    } catch (const sdbus::Error& e) {
        CallFailed("switching Bluetooth", &e);
    }
}

// Before the adapter is on, only the wish is kept, and SetState sends the request on reaching On.
void BluezRadio::StartDiscovery()
{
    _wantDiscovery = true;
    if (_state == State::On && !_discoveryRequested) {
        RequestDiscovery(true);
    }
}

void BluezRadio::StopDiscovery()
{
    _wantDiscovery = false;
    if (_discoveryRequested) {
        RequestDiscovery(false);
    }
}

// Needs `_adapter`, which holds because callers come here only in state On or with a request
// outstanding. The flag records that a request was sent, not that BlueZ accepted it.
void BluezRadio::RequestDiscovery(bool start)
{
    _discoveryRequested = start;
    try {
        if (start) {
            // Sent ahead of StartDiscovery so that it applies from the first result. Without
            // DuplicateData, a beacon repeating the same frame could stay silent after its first
            // sighting.
            const std::map<std::string, sdbus::Variant> filter = {
                {"Transport", sdbus::Variant(std::string("le"))}, {"DuplicateData", sdbus::Variant(true)}};
            _adapter->callMethodAsync("SetDiscoveryFilter")
                .onInterface(kAdapterInterface)
                .withArguments(filter)
                .uponReplyInvoke(
                    [this](const sdbus::Error* error) { CallFailed("SetDiscoveryFilter", error); });
        }
        _adapter->callMethodAsync(start ? "StartDiscovery" : "StopDiscovery")
            .onInterface(kAdapterInterface)
            .uponReplyInvoke([this, start](const sdbus::Error* error) {
                CallFailed(start ? "StartDiscovery" : "StopDiscovery", error);
            });
    } catch (const sdbus::Error& e) {
        CallFailed(start ? "StartDiscovery" : "StopDiscovery", &e);
    }
}

// Serves both the replies and the exceptions thrown while sending. A null error is a success and
// logs nothing.
void BluezRadio::CallFailed(const char* what, const sdbus::Error* error)
{
    if (error) {
        engine::Log::Warning("Bluetooth LE: {} failed ({}): {}", what, error->getName(), error->getMessage());
    }
}

void BluezRadio::OnInterfacesAdded(sdbus::Message& message)
{
    try {
        sdbus::ObjectPath path;
        Interfaces interfaces;
        message >> path >> interfaces;
        // An adapter plugged in later is adopted without another Open, but only when none is in
        // use. While Waiting, the choice is left to the reply with the object list.
        if (auto adapter = interfaces.find(kAdapterInterface);
            adapter != interfaces.end() && _adapterPath.empty() && _state != State::Waiting) {
            AdoptAdapter(path, adapter->second);
        }
        if (auto device = interfaces.find(kDeviceInterface);
            device != interfaces.end() && IsUnder(path, _adapterPath)) {
            UpdateDevice(path, device->second, true);
        }
    } catch (const sdbus::Error& e) {
        engine::Log::Warning("Bluetooth LE: a bad InterfacesAdded signal: {}", e.getMessage());
    }
}

void BluezRadio::OnInterfacesRemoved(sdbus::Message& message)
{
    try {
        sdbus::ObjectPath path;
        std::vector<std::string> interfaces;
        message >> path >> interfaces;
        const auto has = [&](const char* name) {
            return std::find(interfaces.begin(), interfaces.end(), name) != interfaces.end();
        };
        if (has(kDeviceInterface)) {
            _devices.erase(path);
        }
        // Losing another adapter changes nothing. After losing this one the radio stays Failed
        // until an adapter is added or Open reads the object list again.
        if (has(kAdapterInterface) && path == _adapterPath) {
            _adapter.reset();
            _adapterPath.clear();
            _devices.clear();
            SetState(State::Failed, "the Bluetooth adapter was removed");
        }
    } catch (const sdbus::Error& e) {
        engine::Log::Warning("Bluetooth LE: a bad InterfacesRemoved signal: {}", e.getMessage());
    }
}

void BluezRadio::OnPropertiesChanged(sdbus::Message& message)
{
    try {
        std::string interface;
        Properties changed;
        message >> interface >> changed;
        // The signal's body names the interface but not the object, so the path comes from the
        // message itself.
        const std::string path = message.getPath();
        if (interface == kAdapterInterface && path == _adapterPath) {
            if (auto powered = ValueOf<bool>(changed, "Powered")) {
                SetState(*powered ? State::On : State::Off);
            }
        } else if (interface == kDeviceInterface && IsUnder(path, _adapterPath)) {
            UpdateDevice(path, changed, true);
        }
    } catch (const sdbus::Error& e) {
        engine::Log::Warning("Bluetooth LE: a bad PropertiesChanged signal: {}", e.getMessage());
    }
}

// Remembers what changed of a device; a new RSSI or frame is one advertisement heard.
void BluezRadio::UpdateDevice(const std::string& path, const Properties& properties, bool advertised)
{
    auto data = properties.find("ManufacturerData");
    auto rssi = ValueOf<std::int16_t>(properties, "RSSI");
    // Changes of other properties, such as a name, are no sign of an advertisement and make no
    // entry.
    if (data == properties.end() && !rssi) {
        return;
    }
    // Only a new device can trigger this: with 4096 remembered, the next unknown path empties the
    // map and becomes its single entry, while a known one is updated as usual.
    if (_devices.size() >= kMaxDevices && !_devices.count(path)) {
        _devices.clear();  // a crowd of passing phones: forget them rather than grow without end
    }
    Device& device = _devices[path];
    if (data != properties.end()) {
        // Data without an iBeacon frame clears the remembered one, so the device is not reported
        // until a frame returns.
        device.frame = FrameOf(data->second);
    }
    if (rssi) {
        device.rssi = rssi;
    }
    // A signal carries only what changed, so the missing half comes from memory: an RSSI of -60
    // alone is reported with the frame stored earlier. Both halves are remembered even while
    // discovery is not wanted.
    if (!advertised || !device.frame || !device.rssi || !_wantDiscovery || !_reports) {
        return;
    }
    devices::BeaconAdvertisement advertisement;
    advertisement.uuid = device.frame->uuid;
    advertisement.major = device.frame->major;
    advertisement.minor = device.frame->minor;
    advertisement.power = device.frame->power;
    advertisement.rssi = *device.rssi;
    _reports->RadioAdvertisement(advertisement);
}

void BluezRadio::Pump(double, devices::BeaconRadioReports& reports)
{
    _reports = &reports;
    if (_stateToReport) {
        ReportState();
    }
    if (_connection) {
        try {
            // Stops when nothing is pending or the limit is reached; the remaining messages wait
            // for the next Pump.
            for (int i = 0; i < kMaxMessagesPerPump && _connection->processPendingRequest(); ++i) {
            }
        } catch (const sdbus::Error& e) {
            // As in Connect, what hangs on the connection is released before it. SetState comes
            // last and still inside Pump, so the failure is reported at once, and a later Open
            // connects afresh.
            _matches.clear();
            _adapter.reset();
            _root.reset();
            _connection.reset();
            _adapterPath.clear();
            SetState(State::Failed, "the D-Bus connection was lost: " + e.getMessage());
        }
    }
    // The reference is valid only for this call, so it must not be kept for Open or StartDiscovery
    // to use between pumps.
    _reports = nullptr;
}

}  // namespace backends::ble
