#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A private D-Bus bus with python3-dbusmock's BlueZ template on it, started by the test and
// ended with it. `skipReason` says why it could not start (then nothing runs).
class BluezMock
{
public:
    static constexpr const char* kPython = "/usr/bin/python3";

    explicit BluezMock(bool startBluez = true)
    {
        if (!std::filesystem::exists("/usr/bin/dbus-daemon")) {
            skipReason = "dbus-daemon is not installed";
            return;
        }
        if (!StartBus()) {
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
        for (pid_t pid : {_bluez, _bus}) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }

    bool ok = false;
    std::string skipReason;
    std::string address;

    // BlueZ's mock controls: each a method call on the mock's objects.
    std::string AddAdapter(const std::string& name)
    {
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
        return sdbus::Variant(std::map<std::uint16_t, sdbus::Variant>{{company, sdbus::Variant(bytes)}});
    }

private:
    std::unique_ptr<sdbus::IProxy> Proxy(const std::string& path)
    {
        if (!_controlConnection) {
            _controlConnection = sdbus::createSessionBusConnectionWithAddress(address);
        }
        return sdbus::createProxy(*_controlConnection, "org.bluez", path);
    }

    static pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                       int stdoutFd)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdoutFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        // Their complaints about the test machine (fd limits, no session) are not the test's.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            envStrings.emplace_back(*e);
        }
        envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (auto& e : envStrings) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    bool StartBus()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            skipReason = "no pipe for dbus-daemon";
            return false;
        }
        _bus = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
                     {}, fds[1]);
        close(fds[1]);
        std::FILE* out = fdopen(fds[0], "r");
        char line[1024] = {};
        const bool read = _bus > 0 && out && std::fgets(line, sizeof line, out);
        if (out) {
            std::fclose(out);
        }
        address = line;
        while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) {
            address.pop_back();
        }
        if (!read || address.empty()) {
            skipReason = "dbus-daemon --session did not start here";
            return false;
        }
        return true;
    }

    bool StartBluez()
    {
        if (!std::filesystem::exists(kPython) ||
            !std::filesystem::exists("/usr/lib/python3/dist-packages/dbusmock/templates/bluez5.py")) {
            skipReason = "python3-dbusmock is not installed";
            return false;
        }
        _bluez = Spawn({kPython, "-m", "dbusmock", "--session", "--template", "bluez5"},
                       {"DBUS_SESSION_BUS_ADDRESS=" + address}, -1);
        auto connection = sdbus::createSessionBusConnectionWithAddress(address);
        auto bus = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        for (int i = 0; i < 200; ++i) {
            bool has = false;
            bus->callMethod("NameHasOwner")
                .onInterface("org.freedesktop.DBus")
                .withArguments(std::string("org.bluez"))
                .storeResultsTo(has);
            if (has) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        skipReason = "dbusmock's BlueZ template did not come up within 10 s";
        return false;
    }

    pid_t _bus = -1;
    pid_t _bluez = -1;
    std::unique_ptr<sdbus::IConnection> _controlConnection;
    std::unique_ptr<sdbus::IProxy> _control;
};
