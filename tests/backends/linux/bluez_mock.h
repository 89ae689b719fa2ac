/*
 * Gives Bluetooth tests a BlueZ of their own: a private bus, a python3-dbusmock process on it and
 * method calls that steer that process. The constructor brings up the bus, then the mock, and
 * reports through `ok` and `skipReason`, so a test checks `ok` before calling anything else.
 * AddDevice returns an object path, which the property and signal methods take. The calls share
 * one connection that Proxy() opens on first use, and it is closed before the bus ends.
 */
#pragma once

#include "private_bus.h"

#include <sdbus-c++/sdbus-c++.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A private D-Bus bus with python3-dbusmock's BlueZ template on it, started by the test and
// ended with it. `skipReason` says why it could not start (then nothing runs).
class BluezMock
{
public:
    static constexpr const char* kPython = "/usr/bin/python3";

    // With startBluez false the bare bus is enough for `ok`, and no mock is started on it. A
    // failed step leaves `ok` false with the reason set.
    explicit BluezMock(bool startBluez = true)
    {
        address = _bus.address;
        if (!_bus.ok) {
            skipReason = _bus.skipReason;
            return;
        }
        if (startBluez && !StartBluez()) {
            return;
        }
        ok = true;
    }

    ~BluezMock()
    {
        _control.reset();
        _controlConnection.reset();
    }

    bool ok = false;
    std::string skipReason;
    std::string address;

    // BlueZ's mock controls: each a method call on the mock's objects.
    std::string AddAdapter(const std::string& name)
    {
        // The temporary proxy lives until the end of the statement, long enough for the blocking
        // call. storeResultsTo waits for the reply and throws if it is an error.
        std::string path;
        Proxy("/")
            ->callMethod("AddAdapter")
            .onInterface("org.bluez.Mock")
            .withArguments(name, std::string("garden"))
            .storeResultsTo(path);
        return path;
    }
    std::string AddDevice(const std::string& adapter, const std::string& address, const std::string& alias)
    {
        std::string path;
        Proxy("/")
            ->callMethod("AddDevice")
            .onInterface("org.bluez.Mock")
            .withArguments(adapter, address, alias)
            .storeResultsTo(path);
        return path;
    }
    void SetProperty(const std::string& path, const std::string& interface, const std::string& name,
                     sdbus::Variant value)
    {
        // Without storeResultsTo, the call is sent when the temporary call object is destroyed at
        // the end of the statement.
        Proxy(path)
            ->callMethod("Set")
            .onInterface("org.freedesktop.DBus.Properties")
            .withArguments(interface, name, value);
    }
    sdbus::Variant GetProperty(const std::string& path, const std::string& interface, const std::string& name)
    {
        sdbus::Variant value;
        Proxy(path)
            ->callMethod("Get")
            .onInterface("org.freedesktop.DBus.Properties")
            .withArguments(interface, name)
            .storeResultsTo(value);
        return value;
    }
    // PropertiesChanged of a device, as BlueZ sends for each advertisement heard. (The mock's own
    // UpdateProperties cannot carry a dictionary such as ManufacturerData.)
    void Advertise(const std::string& path, const std::map<std::string, sdbus::Variant>& properties)
    {
        // The three variants match "sa{sv}as" in order: interface name, changed properties, and
        // names of invalidated ones, here none. Their number and types must fit the signature.
        std::vector<sdbus::Variant> args = {sdbus::Variant(std::string("org.bluez.Device1")),
                                            sdbus::Variant(properties),
                                            sdbus::Variant(std::vector<std::string>{})};
        Proxy(path)
            ->callMethod("EmitSignal")
            .onInterface("org.freedesktop.DBus.Mock")
            .withArguments(std::string("org.freedesktop.DBus.Properties"), std::string("PropertiesChanged"),
                           std::string("sa{sv}as"), args);
    }
    // InterfacesAdded of a device that BlueZ has just found.
    void DeviceAppeared(const std::string& path, const std::map<std::string, sdbus::Variant>& properties)
    {
        std::map<std::string, std::map<std::string, sdbus::Variant>> interfaces = {
            {"org.bluez.Device1", properties}};
        // "o" in the signature is an object path, which D-Bus keeps apart from a string, so the
        // path is wrapped in sdbus::ObjectPath.
        std::vector<sdbus::Variant> args = {sdbus::Variant(sdbus::ObjectPath(path)),
                                            sdbus::Variant(interfaces)};
        Proxy("/")
            ->callMethod("EmitSignal")
            .onInterface("org.freedesktop.DBus.Mock")
            .withArguments(std::string("org.freedesktop.DBus.ObjectManager"), std::string("InterfacesAdded"),
                           std::string("oa{sa{sv}}"), args);
    }

    static sdbus::Variant ManufacturerData(std::uint16_t company, std::vector<std::uint8_t> bytes)
    {
        // The D-Bus type is a{qv}, a 16-bit key to a variant, so the bytes get a variant of their
        // own inside the outer one.
        return sdbus::Variant(std::map<std::uint16_t, sdbus::Variant>{{company, sdbus::Variant(bytes)}});
    }

private:
    std::unique_ptr<sdbus::IProxy> Proxy(const std::string& path)
    {
        // Opened by the first call and reused by later ones; it needs the address of a bus that is
        // up.
        if (!_controlConnection) {
            _controlConnection = sdbus::createSessionBusConnectionWithAddress(address);
        }
        return sdbus::createProxy(*_controlConnection, "org.bluez", path);
    }

    bool StartBluez()
    {
        // Checked first, so a machine without the package gets its skip reason at once instead of
        // after a wait that runs out.
        if (!std::filesystem::exists(kPython) ||
            !std::filesystem::exists("/usr/lib/python3/dist-packages/dbusmock/templates/bluez5.py")) {
            skipReason = "python3-dbusmock is not installed";
            return false;
        }
        _bus.Run({kPython, "-m", "dbusmock", "--session", "--template", "bluez5"});
        auto connection = sdbus::createSessionBusConnectionWithAddress(address);
        auto bus = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        // The new process needs time to claim its name. The question goes to the bus daemon, which
        // can answer while org.bluez has no owner yet; a call to org.bluez itself could fail then.
        const bool up = PrivateBus::WaitFor([&] {
            bool has = false;
            bus->callMethod("NameHasOwner")
                .onInterface("org.freedesktop.DBus")
                .withArguments(std::string("org.bluez"))
                .storeResultsTo(has);
            return has;
        });
        if (up) {
            return true;
        }
        skipReason = "dbusmock's BlueZ template did not come up within 10 s";
        return false;
    }

    PrivateBus _bus;  // ends after the connections to it
    std::unique_ptr<sdbus::IConnection> _controlConnection;
    std::unique_ptr<sdbus::IProxy> _control;
};
