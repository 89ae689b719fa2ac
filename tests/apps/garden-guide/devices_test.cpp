/*
 * Checks which backend Devices::Build picks for a device and which errors it returns for choices
 * it cannot serve. The pick depends on the command-line choices, the configuration, whether the
 * run is headless, and what the machine offers, which the tests steer through environment
 * variables. Results are read from BackendOf, from the components Build leaves in the player, from
 * the captured log and from the action record file. The environment belongs to the whole process
 * and has to be set before Build, so the fixture redirects it for a test and cleans up in
 * TearDown.
 */
#include "garden-guide/devices.h"

#include "backends/linux/bluez_radio.h"
#include "backends/sdl/sdl_sound.h"
#include "garden-guide/bluetooth.h"
#include "platform/devices/bluetooth_le.h"
#include "platform/devices/camera.h"
#include "platform/devices/external_browser.h"
#include "platform/devices/location.h"
#include "platform/devices/qr_decoder.h"
#include "platform/devices/sound_output.h"
#include "platform/devices/vibration.h"
#include "platform/engine/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

using namespace garden;

namespace {

// Gives each test its own folder, log capture and player. Tests that build devices more than once
// use a further player for each build, while the log stays shared.
struct DevicesTest : ::testing::Test
{
    TempDir temp;
    engine::CaptureLog log;
    engine::Player player;
    // Copied when the fixture is constructed, before a test can replace PATH. getenv returns null
    // for an unset variable, from which a std::string must not be made.
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";

    // The 1 overwrites a value already set, so lookups of the configuration folder lead to the
    // temporary one and not to the user's own.
    void SetUp() override { setenv("XDG_CONFIG_HOME", temp.path().c_str(), 1); }
    // Goes through a real file because the errors under test carry a line and column. A failed
    // read fails the test but still returns an empty configuration, as ASSERT macros cannot be
    // used in a function that returns a value. Each call overwrites the same config.json.
    engine::Configuration Config(const std::string& text)
    {
        const auto path = temp / "config.json";
        std::ofstream(path) << text;
        auto read = engine::Configuration::Read(path.string());
        EXPECT_TRUE(read.ok());
        return read.ok() ? std::move(read.value()) : engine::Configuration();
    }
    // A PATH with or without an xdg-open.
    void PathWithXdgOpen(bool present)
    {
        // PATH becomes this one folder alone, so an xdg-open installed on the machine cannot
        // change the outcome.
        const auto folder = temp / (present ? "with" : "without");
        std::filesystem::create_directories(folder);
        if (present) {
            std::ofstream(folder / "xdg-open") << "#!/bin/sh\n";
            // A search of PATH for a program needs the executable bit. The stub holds only its
            // shebang line, so running it does nothing.
            chmod((folder / "xdg-open").c_str(), 0755);
        }
        setenv("PATH", folder.c_str(), 1);
    }
    // Runs after a failed ASSERT too, so a replaced PATH or a record file does not carry over into
    // the next test.
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        unsetenv(devices::ActionRecord::kVariable);
        unsetenv("XDG_CONFIG_HOME");
    }
};

TEST_F(DevicesTest, HeadlessTakesTheSimulatedOnesAWindowTheRealOnesWherePresent)
{
    struct Case
    {
        const char* name;
        bool headless;
        bool xdgOpen;
        DeviceChoices choices;
        const char* browser;
    } cases[] = {
        {"headless", true, true, {}, "sim"},
        {"window", false, true, {}, "xdg-open"},
        {"window without xdg-open", false, false, {}, "sim"},
        {"headless, asked for", true, true, {{"browser", "xdg-open"}}, "xdg-open"},
        {"window, asked for the sim", false, true, {{"browser", "sim"}}, "sim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathWithXdgOpen(c.xdgOpen);
        engine::Player player;
        engine::Configuration none;
        auto devices = Devices::Build(player, none, c.choices, c.headless);
        ASSERT_TRUE(devices.ok()) << devices.error().ToString();
        EXPECT_EQ(devices.value()->BackendOf("browser"), c.browser);
        // The component is present whichever backend serves it, so the app can look it up without
        // knowing the choice.
        EXPECT_NE(player.Find<devices::ExternalBrowser>(), nullptr);
        // The app's own browser window in a window, which hands pages on when it cannot start.
        EXPECT_EQ(devices.value()->BackendOf("in-app-browser"), c.headless ? "sim" : "window");
        // Matches the start of the summary line, which one Build must log exactly once.
        EXPECT_EQ(log.CountContaining(std::string("Devices: browser=") + c.browser + ", preferences=file, "),
                  1)
            << log.Dump();
        // Without this the third row would count two "browser=sim" lines, its own and the one from
        // the first row.
        log.Clear();
    }
}

TEST_F(DevicesTest, ConfigurationPicksABackendAndTheCommandLineWins)
{
    PathWithXdgOpen(true);
    auto config = Config(R"({"devices": {"browser": "sim"}})");
    // An xdg-open is in PATH and this is a window, so "sim" can only come from the configuration.
    EXPECT_EQ(Devices::Build(player, config, {}, false).value()->BackendOf("browser"), "sim");
    engine::Player other;
    // Same configuration, but the command line names the other backend and overrides it.
    EXPECT_EQ(Devices::Build(other, config, {{"browser", "xdg-open"}}, false).value()->BackendOf("browser"),
              "xdg-open");
}

// The desktop's keyring only where the session offers one; otherwise the sealed file, also in a
// window. Headless runs keep the file unless the keyring is asked for.
TEST_F(DevicesTest, CredentialsGoToTheKeyringOnlyWhereTheSessionOffersOne)
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied before the variable is changed, since the pointer from getenv may not survive that.
    const std::string savedBus = bus ? bus : "";
    // Both ways to a session bus are closed: the address here, and the socket in the runtime
    // folder below.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    setenv("XDG_RUNTIME_DIR", temp.path().c_str(), 1);  // no bus socket in it
    auto config = Config("{}");
    for (bool headless : {true, false}) {
        engine::Player player;
        auto devices = Devices::Build(player, config, {}, headless);
        ASSERT_TRUE(devices.ok()) << devices.error().ToString();
        EXPECT_EQ(devices.value()->BackendOf("credentials"), "file") << headless;
    }
    engine::Player player;
    // Left to itself Build settles for the file; a backend asked for by name is an error when it
    // is missing, with no quiet replacement.
    auto asked = Devices::Build(player, config, {{"credentials", "secret-service"}}, false);
    ASSERT_FALSE(asked.ok());
    EXPECT_NE(asked.error().ToString().find(
                  "the backend 'secret-service' of device 'credentials' is not available here"),
              std::string::npos)
        << asked.error().ToString();
    // A variable that was not set before is removed again, since set-but-empty is not the same as
    // unset.
    savedBus.empty() ? unsetenv("DBUS_SESSION_BUS_ADDRESS")
                     : setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    savedRuntime.empty() ? unsetenv("XDG_RUNTIME_DIR") : setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
}

TEST_F(DevicesTest, BadChoicesAreErrorsNamingWhereTheyWereMade)
{
    // Needed by the row that asks for xdg-open and expects it to be unavailable.
    PathWithXdgOpen(false);
    const std::string file = (temp / "config.json").string();
    struct Case
    {
        const char* config;
        DeviceChoices choices;
        // Part of the expected message. Errors in a setting give the line and column where its
        // value begins: "devices" with its quotes fills columns 1 to 9, then come the colon and a
        // blank, so the value is at 2:12. A bad entry inside, such as the 3 for browser, is
        // reported at the brace of the enclosing object.
        const char* error;
    } cases[] = {
        {"{}",
         {{"browser", "netscape"}},
         "--device: unknown backend 'netscape' of device 'browser' (choose from xdg-open, sim)"},
        {"{}",
         {{"toaster", "sim"}},
         "--device: unknown device 'toaster' (devices: browser (xdg-open, sim); preferences (file, memory); "
         "credentials (secret-service, file, memory); ble "
         "(bluez, replay:FILE, none, sim); location (gpsd, none, sim); camera (v4l2, none, picture); qr "
         "(zxing); http (curl, offline); vibration (pulse, sim); sound (sdl, dummy); in-app-browser "
         "(window, desktop, sim))"},
        {"{}",
         {{"ble", "replay"}},
         "--device: unknown backend 'replay' of device 'ble' (choose from bluez, replay:FILE, none, sim)"},
        {"{}",
         {{"ble", "replay:/nonexistent/walk.log"}},
         "/nonexistent/walk.log: cannot read the advertisement log"},
        {"{}",
         {{"browser", "xdg-open"}},
         "--device: the backend 'xdg-open' of device 'browser' is not available here"},
        {"{\n\"devices\": {\"browser\": 3}}", {}, ":2:12: the backend of device 'browser' must be a text"},
        {"{\n\"devices\": [\"sim\"]}",
         {},
         ":2:12: setting 'devices' must be an object of device names and backends"},
        {"{\n\"devices\": {\"radio\": \"sim\"}}", {}, ":2:12: unknown device 'radio'"},
        {"{\n\"camera_permission\": \"maybe\"}",
         {},
         ":2:22: setting 'camera_permission' must be granted, denied or ask, not \"maybe\""},
        {"{\n\"picture_camera\": {\"width\": 640}}",
         {},
         ":2:19: setting 'picture_camera': width and height must both be above 0 (or both 0)"},
        {"{\n\"picture_camera\": {\"mirrored\": \"yes\"}}",
         {},
         ":2:19: setting 'picture_camera': \"mirrored\" has the wrong type"},
        {"{\n\"gpsd_port\": 2947}", {{"location", "gpsd"}}, ":2:14: "},
        {"{\n\"http_timeout\": -1}", {}, ":2:17: setting 'http_timeout' must be a number of seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        engine::Player player;
        auto config = Config(c.config);
        auto devices = Devices::Build(player, config, c.choices, false);
        ASSERT_FALSE(devices.ok());
        // Searched for as a substring, because the position follows the path of a temporary file
        // that differs between runs.
        EXPECT_NE(devices.error().ToString().find(c.error), std::string::npos) << devices.error().ToString();
    }
}

// Location and camera: the simulated ones headless, the real ones in a window where present, else
// the simulated ones with an info line each; "none" only when asked for.
TEST_F(DevicesTest, LocationAndCameraFollowTheRunAndWhatIsThere)
{
    struct Case
    {
        const char* name;
        bool headless;
        DeviceChoices choices;
        const char* location;
        const char* camera;
        int missingLines;
    } cases[] = {
        {"headless", true, {}, "sim", "picture", 0},
        {"window without gpsd or camera", false, {}, "sim", "picture", 2},
        {"asked for none", false, {{"location", "none"}, {"camera", "none"}}, "none", "none", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        engine::Player player;
        // Port 1 of this machine keeps a gpsd running on its usual port out of the result. The
        // port is given as a text; a bare number is an error, as the bad choices above show.
        auto config = Config("{\"gpsd_host\": \"127.0.0.1\", \"gpsd_port\": \"1\", \"v4l2_camera\": {}}");
        auto devices = Devices::Build(player, config, c.choices, c.headless);
        ASSERT_TRUE(devices.ok()) << devices.error().ToString();
        EXPECT_EQ(devices.value()->BackendOf("location"), c.location);
        EXPECT_EQ(devices.value()->BackendOf("camera"), c.camera);
        EXPECT_EQ(devices.value()->BackendOf("qr"), "zxing");
        // These hold for the "none" row as well: a device without a real source still has its
        // component.
        EXPECT_NE(player.Find<devices::LocationService>(), nullptr);
        EXPECT_NE(player.Find<devices::Camera>(), nullptr);
        EXPECT_NE(player.Find<devices::QRDecoder>(), nullptr);
        EXPECT_EQ(log.CountContaining("location: gpsd is not available here; the simulated one stands in") +
                      log.CountContaining("camera: v4l2 is not available here; the simulated one stands in"),
                  c.missingLines)
            << log.Dump();
    }
}

// Vibration and sound: recorded and silent headless; the window's pulse and the desktop's audio
// in a window (silent, with one warning, where the desktop has no audio output); any when asked
// for.
TEST_F(DevicesTest, VibrationAndSoundFollowTheRunAndGoToTheRecord)
{
    const auto path = temp / "record.jsonl";
    // Build takes up the variable, so it is set before the loop; all rows then write to the same
    // file.
    setenv(devices::ActionRecord::kVariable, path.c_str(), 1);
    struct Case
    {
        const char* name;
        bool headless;
        DeviceChoices choices;
        std::string vibration;
        std::string sound;
    } cases[] = {
        {"headless", true, {}, "sim", "dummy"},
        {"window", false, {}, "pulse", "sdl"},
        {"headless, asked for the pulse", true, {{"vibration", "pulse"}}, "pulse", "dummy"},
        {"window, asked for the simulated ones",
         false,
         {{"vibration", "sim"}, {"sound", "dummy"}},
         "sim",
         "dummy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Player player{engine::PlayerOptions{GARDEN_ASSETS_DIR}};
        engine::Configuration none;
        auto devices = Devices::Build(player, none, c.choices, c.headless);
        ASSERT_TRUE(devices.ok()) << devices.error().ToString();
        EXPECT_EQ(devices.value()->BackendOf("vibration"), c.vibration);
        EXPECT_EQ(devices.value()->BackendOf("sound"), c.sound);
        // The same two calls in each row, so the record can be compared without regard to the
        // backends.
        player.Find<devices::Vibration>()->Vibrate();
        player.Find<devices::SoundOutput>()->Play("sounds/beacon_chime.wav");
    }
    // Four rows with one vibration and one sound each give four pairs of lines in call order. This
    // also shows that a later Build appends to the record and does not truncate it.
    std::ifstream in(path);
    std::string line;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, R"({"device":"vibration"})");
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, R"({"device":"sound","clip":"sounds/beacon_chime.wav"})");
    }
}

TEST_F(DevicesTest, TheRecordIsTheFileGardenRecordNames)
{
    const auto path = temp / "record.jsonl";
    setenv(devices::ActionRecord::kVariable, path.c_str(), 1);
    engine::Configuration none;
    auto built = Devices::Build(player, none, {}, true);
    ASSERT_TRUE(built.ok());
    player.Find<devices::ExternalBrowser>()->Open("https://shop.example/");
    // Read while the devices are still alive, so the line has to reach the file by the time Open
    // returns, not at shutdown.
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, R"({"device":"external-browser","url":"https://shop.example/"})");

    // The folder "missing" is never made. A record that cannot be opened fails the Build instead
    // of being dropped silently.
    setenv(devices::ActionRecord::kVariable, (temp / "missing/record.jsonl").c_str(), 1);
    engine::Player other;
    EXPECT_FALSE(Devices::Build(other, none, {}, true).ok());
}

}  // namespace

namespace {

TEST_F(DevicesTest, BluetoothIsSimulatedHeadlessAndBlueZInAWindowWithAnAdapter)
{
    engine::Configuration none;
    auto headless = Devices::Build(player, none, {}, true);
    ASSERT_TRUE(headless.ok()) << headless.error().ToString();
    EXPECT_EQ(headless.value()->BackendOf("ble"), "sim");
    EXPECT_NE(player.Find<devices::BluetoothLE>(), nullptr);
    // Build adds the app's own Bluetooth next to the general BluetoothLE device, and both are
    // found through the player.
    EXPECT_NE(player.Find<Bluetooth>(), nullptr);

    engine::Player window;
    auto built = Devices::Build(window, none, {}, false);
    ASSERT_TRUE(built.ok()) << built.error().ToString();
    if (backends::ble::BluezRadio::AdapterPresent()) {
        EXPECT_EQ(built.value()->BackendOf("ble"), "bluez");
    } else {
        EXPECT_EQ(built.value()->BackendOf("ble"), "sim");
        EXPECT_TRUE(log.Has("ble: bluez is not available here; the simulated one stands in")) << log.Dump();
    }
}

TEST_F(DevicesTest, BluetoothReplayAndNoneServeOnlyWhenAsked)
{
    const auto walk = temp / "walk.log";
    // Written before Build, which refuses a replay whose log it cannot read.
    std::ofstream(walk) << "0.5 e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 3 -71 -59\n";
    auto config = Config(R"({"devices": {"ble": "none"}})");
    EXPECT_EQ(Devices::Build(player, config, {}, true).value()->BackendOf("ble"), "none");
    engine::Player other;
    // The configuration still says "none", so this also shows the command line winning for a
    // choice that carries a file.
    auto replay = Devices::Build(other, config, {{"ble", "replay:" + walk.string()}}, true);
    ASSERT_TRUE(replay.ok()) << replay.error().ToString();
    EXPECT_EQ(replay.value()->BackendOf("ble"), "replay");
    // BackendOf gives the bare name "replay"; the file is kept in the choice held by Bluetooth.
    EXPECT_EQ(other.Find<Bluetooth>()->choice(), (BleChoice{BleChoice::Kind::Replay, walk.string()}));
}

}  // namespace
