/*
 * Checks which location and camera backends SensingDevices::Start picks and how it reports bad
 * settings. Choices come from the flags, the script, the configuration and what the machine has,
 * in that order of weight. The probes are replaced by functions that give a fixed answer and count
 * their calls, so the result does not depend on the hardware of the machine running the test. The
 * last test checks that the script's controls work on simulated devices and return an error on
 * others.
 */
#include "garden-guide/sensing_devices.h"

#include "platform/engine/log.h"

#include <gtest/gtest.h>

namespace garden {
namespace {

// One run of Start: what goes in, then the two backends and the number of log lines that must come
// out.
struct ChoiceCase
{
    const char* name;
    bool headless;
    bool scriptUsesSimulation;
    // Empty means the flag was not given, which is different from giving it as None.
    std::optional<LocationBackend> locationFlag;
    std::optional<CameraBackend> cameraFlag;
    const char* config;  // JSON
    // The answer of both probes, so a case has either both devices or neither.
    bool devicesPresent;
    LocationBackend location;
    CameraBackend camera;
    int infoLines;  // about a missing real device
};

// GoogleTest uses this to name the case in a failure message. It must stay in the same namespace
// as ChoiceCase to be found.
std::ostream& operator<<(std::ostream& out, const ChoiceCase& c)
{
    return out << c.name;
}

class SensingChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(SensingChoice, PicksTheBackends)
{
    const ChoiceCase& c = GetParam();
    // Made before Start so that the lines logged while choosing are counted.
    engine::CaptureLog log;
    SensingDevices::Options options;
    options.headless = c.headless;
    options.scriptUsesSimulation = c.scriptUsesSimulation;
    options.location = c.locationFlag;
    options.camera = c.cameraFlag;
    options.settings = engine::Json::parse(c.config);
    int probes = 0;
    // The first probe must be asked for port 2947 on localhost, the address used when the
    // configuration gives none. Both lambdas hold references to locals of this test and so must
    // not be called after it ends.
    SensingDevices::Probes machine{[&](const std::string& host, const std::string& port) {
                                       ++probes;
                                       EXPECT_EQ(host, "localhost");
                                       EXPECT_EQ(port, "2947");
                                       return c.devicesPresent;
                                   },
                                   [&](const auto&) {
                                       ++probes;
                                       return c.devicesPresent;
                                   }};
    auto devices = SensingDevices::Start(options, machine);
    ASSERT_TRUE(devices.ok()) << devices.error().ToString();
    EXPECT_EQ(devices.value()->location(), c.location);
    EXPECT_EQ(devices.value()->camera(), c.camera);
    // Counts every line at Info level, so a new one logged during Start would break these cases
    // too.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Info), c.infoLines) << log.Dump();
    if (c.headless) {
        EXPECT_EQ(probes, 0) << "a headless run never looks for devices";
    }
}

using L = LocationBackend;
using C = CameraBackend;
// A flag wins over everything: Gpsd is kept although no device is present, and nothing is logged.
// Next come the script's simulated lines, which beat a configured gpsd. Then the configuration
// counts, even in a headless run, where v4l2 is taken without a probe. Only a windowed run with
// none of these probes, and it falls back to simulation with one line for each missing device, two
// in all. The names become parts of test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Runs, SensingChoice,
    ::testing::Values(ChoiceCase{"HeadlessDefaults", true, false, {}, {}, "{}", true, L::Sim, C::Picture, 0},
                      ChoiceCase{"WindowWithDevices", false, false, {}, {}, "{}", true, L::Gpsd, C::V4l2, 0},
                      ChoiceCase{"WindowWithout", false, false, {}, {}, "{}", false, L::Sim, C::Picture, 2},
                      ChoiceCase{"ScriptLinesTakeTheSimulated",
                                 false,
                                 true,
                                 {},
                                 {},
                                 R"({"location": "gpsd"})",
                                 true,
                                 L::Sim,
                                 C::Picture,
                                 0},
                      ChoiceCase{"FlagsWinOverScriptLines", true, true, L::Gpsd, C::None, "{}", false,
                                 L::Gpsd, C::None, 0},
                      ChoiceCase{"Configured",
                                 true,
                                 false,
                                 {},
                                 {},
                                 R"({"location": "none", "camera": "v4l2"})",
                                 false,
                                 L::None,
                                 C::V4l2,
                                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SensingDevicesTest, BadConfigurationIsAnErrorNamingTheKey)
{
    struct Case
    {
        const char* config;
        // Only a part of the message is compared, so the explanation after the key may change
        // freely.
        const char* message;
    };
    // Covers an unknown word, a wrong type, nested keys written with a dot, and a picture that
    // cannot be read. The last shows that the picture is opened during Start and not when first
    // needed.
    for (const Case& c :
         {Case{R"({"location": "galileo"})", "configuration \"location\": \"galileo\" is no"},
          Case{R"({"camera": 3})", "configuration \"camera\": must be a text"},
          Case{R"({"cameraPermission": "maybe"})", "configuration \"cameraPermission\""},
          Case{R"({"gpsd": {"port": [1]}})", "configuration \"gpsd.port\""},
          Case{R"({"pictureCamera": {"width": 640}})", "configuration \"pictureCamera\""},
          Case{R"({"pictureCamera": {"mirrored": "yes"}})", "configuration \"pictureCamera.mirrored\""},
          Case{R"({"pictureCamera": {"source": "/nonexistent.png"}})",
               "configuration \"pictureCamera.source\""}}) {
        SensingDevices::Options options;
        options.settings = engine::Json::parse(c.config);
        options.configFile = "kiosk.json";
        auto devices = SensingDevices::Start(options, {});
        ASSERT_FALSE(devices.ok()) << c.config;
        EXPECT_NE(devices.error().message.find(c.message), std::string::npos) << devices.error().message;
        // The place is the configuration file's name, while the key is in the message.
        EXPECT_EQ(devices.error().where, "kiosk.json");
    }
}

TEST(SensingDevicesTest, ScriptControlsNeedTheSimulatedDevices)
{
    // With both devices off Start still succeeds. It is the controls that must return an error, so
    // that a script line with no effect does not go unnoticed.
    SensingDevices::Options options;
    options.location = LocationBackend::None;
    options.camera = CameraBackend::None;
    auto devices = SensingDevices::Start(options, {});
    ASSERT_TRUE(devices.ok());
    EXPECT_FALSE(devices.value()->Fix(38.076f, 23.814f, {}).ok());
    EXPECT_FALSE(devices.value()->SetLocationMode(backends::sim::SimLocation::Mode::Fail).ok());
    EXPECT_FALSE(devices.value()->ShowCamera("none").ok());

    // Default options with empty probes end in the simulated devices, which accept the controls.
    auto sim = SensingDevices::Start({}, {});
    ASSERT_TRUE(sim.ok());
    EXPECT_TRUE(sim.value()->Fix(38.076f, 23.814f, 3.0f).ok());
    // The accuracy given to Fix has to reach the simulated receiver's last fix.
    EXPECT_FLOAT_EQ(sim.value()->simLocation()->lastFix().horizontalAccuracy, 3);
    EXPECT_TRUE(sim.value()->ShowCamera("none").ok());
    // An unreadable picture is an error here too, even though the simulated camera is in use.
    EXPECT_FALSE(sim.value()->ShowCamera("/nonexistent.png").ok());
}

}  // namespace
}  // namespace garden
