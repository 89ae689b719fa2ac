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
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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

bool Accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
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

// gpsd fed by gpsfake with the garden walk, on a free port, in its own process group.
class GpsFake
{
public:
    static constexpr const char* kGpsfake = "/usr/bin/gpsfake";
    static constexpr const char* kGpsd = "/usr/sbin/gpsd";

    static std::string Missing()
    {
        for (const char* tool : {kGpsfake, kGpsd}) {
            if (!std::filesystem::exists(tool)) {
                return std::string(tool) + " is not installed (Debian's gpsd and gpsd-clients)";
            }
        }
        return {};
    }

    bool Start(const std::string& log)
    {
        port = FreePort();
        const std::string portText = std::to_string(port);
        const char* argv[] = {kGpsfake,         "-q",        "-1",   "-c", "0.05", "-P",
                              portText.c_str(), log.c_str(), nullptr};
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const int spawned =
            posix_spawn(&_pid, kGpsfake, nullptr, &attributes, const_cast<char* const*>(argv), environ);
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            _pid = 0;
            return false;
        }
        return WaitFor([this] { return Accepts(port); }, 40s);  // gpsfake is a Python program: slow to start on a loaded machine
    }

    ~GpsFake()
    {
        if (_pid > 0) {
            kill(-_pid, SIGTERM);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
    }

    int port = 0;

private:
    pid_t _pid = 0;
};

TEST(GpsdLocationTest, FollowsTheGardenWalkReplayedByGpsfake)
{
    if (const std::string missing = GpsFake::Missing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    GpsFake gpsfake;
    ASSERT_TRUE(gpsfake.Start(std::string(GARDEN_ASSETS_DIR) + "/garden/gps_walk.nmea"))
        << "gpsfake did not start listening on port " << gpsfake.port;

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
