#include "backends/linux/gpsd_location.h"

#include "data/garden_area.h"
#include "platform/engine/log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace backends::linux {
namespace {

using devices::LocationStatus;
using namespace std::chrono_literals;

// A port nobody listens on right now.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// gpsd's greeting on a fresh connection to `port` within `limit`: what tells gpsd from any other
// program that may have taken the port meanwhile.
bool GreetsAsGpsd(int port, std::chrono::milliseconds limit)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{};
    timeout.tv_sec = limit.count() / 1000;
    timeout.tv_usec = (limit.count() % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string greeting;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        char buffer[256];
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        greeting.assign(buffer, got > 0 ? std::size_t(got) : 0);
    }
    close(fd);
    return greeting.find("\"class\":\"VERSION\"") != std::string::npos;
}

// Polls `done` for up to `limit` of real time.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// gpsd fed by gpsfake with the garden walk, on a free port, in its own process group, with its
// control socket in a directory of its own. Every wait is bounded, so that a slow or stuck gpsfake
// fails the test with a reason long before the test's time-out.
class GpsFake
{
public:
    static constexpr const char* kGpsfake = "/usr/bin/gpsfake";
    static constexpr const char* kGpsd = "/usr/sbin/gpsd";
    static constexpr int kAttempts = 3;       // another program may take the free port first
    static constexpr auto kStartLimit = 30s;  // gpsfake is a Python program: slow on a loaded machine
    static constexpr auto kStopGrace = 3s;

    static std::string Missing()
    {
        for (const char* tool : {kGpsfake, kGpsd}) {
            if (!std::filesystem::exists(tool)) {
                return std::string(tool) + " is not installed (Debian's gpsd and gpsd-clients)";
            }
        }
        return {};
    }

    // Empty when gpsd answers on `port`, else why not.
    std::string Start(const std::string& log)
    {
        std::string why;
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            why = StartOnce(log);
            if (why.empty()) {
                return why;
            }
            Stop();
        }
        return why;
    }

    ~GpsFake()
    {
        Stop();
        if (!_directory.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(_directory, ignored);
        }
    }

    // gpsfake cleans up on SIGTERM, but once gpsd is gone it may stay blocked writing to its
    // pseudo terminal: after a grace period the whole group is killed.
    void Stop()
    {
        if (_pid <= 0) {
            return;
        }
        kill(-_pid, SIGTERM);
        if (!WaitFor([this] { return Exited(); }, kStopGrace)) {
            kill(-_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);  // SIGKILL cannot be caught: bounded
        }
        kill(-_pid, SIGKILL);  // gpsd, should it outlive gpsfake
        _pid = 0;
        _reaped = false;
    }

    int port = 0;

private:
    // True once gpsfake has ended (it is then reaped).
    bool Exited()
    {
        int status = 0;
        if (!_reaped && _pid > 0 && waitpid(_pid, &status, WNOHANG) == _pid) {
            _exitStatus = status;
            _reaped = true;
        }
        return _reaped;
    }

    std::string StartOnce(const std::string& log)
    {
        if (_directory.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "gpsfake-test-XXXXXX").string();
            if (!mkdtemp(pattern.data())) {
                return "no temporary directory for gpsfake";
            }
            _directory = pattern;
        }
        port = FreePort();
        const std::string portText = std::to_string(port);
        const char* argv[] = {kGpsfake,         "-q",        "-1",   "-c", "0.05", "-P",
                              portText.c_str(), log.c_str(), nullptr};
        std::vector<std::string> environment{"TMPDIR=" + _directory};
        for (char** variable = environ; *variable; ++variable) {
            if (std::string_view(*variable).rfind("TMPDIR=", 0) != 0) {
                environment.emplace_back(*variable);
            }
        }
        std::vector<char*> envp;
        for (std::string& variable : environment) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const int spawned =
            posix_spawn(&_pid, kGpsfake, nullptr, &attributes, const_cast<char* const*>(argv), envp.data());
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            _pid = 0;
            return std::string("gpsfake could not be started: ") + std::strerror(spawned);
        }
        const bool ready = WaitFor([this] { return Exited() || GreetsAsGpsd(port, 1s); }, kStartLimit);
        if (Exited()) {
            return "gpsfake ended before gpsd answered on port " + portText + " (wait status " +
                   std::to_string(_exitStatus) + ")";
        }
        if (!ready) {
            return "gpsd did not answer on port " + portText + " within " +
                   std::to_string(std::chrono::seconds(kStartLimit).count()) + " s";
        }
        return {};
    }

    pid_t _pid = 0;  // gpsfake's, also its group's
    bool _reaped = false;
    int _exitStatus = 0;
    std::string _directory;
};

TEST(GpsdLocationTest, FollowsTheGardenWalkReplayedByGpsfake)
{
    if (const std::string missing = GpsFake::Missing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    GpsFake gpsfake;
    const std::string failed = gpsfake.Start(std::string(GARDEN_ASSETS_DIR) + "/garden/gps_walk.nmea");
    ASSERT_TRUE(failed.empty()) << failed;

    engine::CaptureLog log;
    GpsdLocation location("127.0.0.1", std::to_string(gpsfake.port));
    EXPECT_EQ(location.status(), LocationStatus::Stopped);
    location.Start(0.1f, 0.1f);
    EXPECT_EQ(location.status(), LocationStatus::Initializing) << "Start returns at once";
    ASSERT_TRUE(WaitFor([&] { return location.status() == LocationStatus::Running; }, 40s)) << log.Dump();

    const devices::LocationFix first = location.lastFix();
    EXPECT_LE(first.latitude, garden::kGardenTopLeft.x);
    EXPECT_GE(first.latitude, garden::kGardenBottomRight.x);
    EXPECT_GE(first.longitude, garden::kGardenTopLeft.y);
    EXPECT_LE(first.longitude, garden::kGardenBottomRight.y);
    EXPECT_GE(first.timestamp, 1777626000.0) << "the walk starts on 2026-05-01 09:00 UTC; a fix without "
                                                "time is stamped on arrival, later still";

    ASSERT_TRUE(WaitFor([&] { return location.lastFix().timestamp >= first.timestamp + 3; }, 20s))
        << "later fixes of the walk arrive";
    EXPECT_NEAR(location.lastFix().altitude, 148, 1) << "3D fixes carry the altitude above sea level";
    EXPECT_GT(location.lastFix().horizontalAccuracy, 0);
    location.Stop();
    EXPECT_EQ(location.status(), LocationStatus::Stopped);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0) << log.Dump();
}

TEST(GpsdLocationTest, FailsWithAWarningWhenGpsdCannotBeReached)
{
    engine::CaptureLog log;
    GpsdLocation location("127.0.0.1", std::to_string(FreePort()));
    location.Start(0.1f, 0.1f);
    ASSERT_TRUE(WaitFor([&] { return location.status() == LocationStatus::Failed; }, 10s));
    EXPECT_EQ(log.CountContaining("cannot reach gpsd"), 0) << "warnings wait for the main thread's delivery";
    location.Deliver();
    EXPECT_EQ(log.CountContaining("location: cannot reach gpsd at 127.0.0.1:"), 1) << log.Dump();
}

}  // namespace
}  // namespace backends::linux
