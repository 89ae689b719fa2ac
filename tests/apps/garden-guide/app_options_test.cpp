/*
 * Checks how the command line becomes either an AppOptions to run with or an int exit code to stop
 * with. The tests go through Parse, which supplies the program name. They cover accepted options,
 * the defaults, and the arguments that end the start.
 */
#include "garden-guide/app_options.h"

#include <gtest/gtest.h>

#include <vector>

using namespace garden;

namespace {

// Takes the list by value, so adding the program name in front leaves the caller's list alone.
// ParseCommandLine gets argc and argv as main would.
std::variant<AppOptions, int> Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "garden-guide");
    return ParseCommandLine(int(args.size()), args.data());
}

TEST(AppOptionsTest, ReadsEveryOption)
{
    // ble is given twice and the later value wins, so the map below holds sim and not bluez.
    auto parsed = Parse({"--scene", "Menu", "--headless", "--size", "540x960", "--screenshot", "out/a.png",
                         "--dump-tree", "out/a.json", "--frames", "90", "--log-level", "Warning", "--device",
                         "browser=sim", "--device", "ble=bluez", "--device", "ble=sim"});
    ASSERT_TRUE(std::holds_alternative<AppOptions>(parsed));
    const auto& options = std::get<AppOptions>(parsed);
    EXPECT_EQ(options.scene, "Menu");
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.width, 540);
    EXPECT_EQ(options.height, 960);
    EXPECT_EQ(options.screenshot, "out/a.png");
    EXPECT_EQ(options.dumpTree, "out/a.json");
    EXPECT_EQ(options.frames, 90);
    EXPECT_EQ(options.logLevel, engine::LogLevel::Warning);
    EXPECT_EQ(options.devices, (std::map<std::string, std::string>{{"ble", "sim"}, {"browser", "sim"}}));

    auto ble = std::get<AppOptions>(
        Parse({"--device", "ble=sim", "--ble", "replay:walks/a.log", "--record-beacons", "out/heard.log"}));
    EXPECT_EQ(ble.devices.at("ble"), "replay:walks/a.log") << "--ble wins over --device ble=";
    EXPECT_EQ(ble.recordBeacons, "out/heard.log");

    auto defaults = std::get<AppOptions>(Parse({}));
    EXPECT_FALSE(defaults.headless);
    // Without --size the width stays 0, a value that --size itself refuses, so it can stand for no
    // size given.
    EXPECT_EQ(defaults.width, 0);
    EXPECT_FALSE(defaults.frames);
    EXPECT_EQ(defaults.logLevel, engine::LogLevel::Info);
}

TEST(AppOptionsTest, HelpStopsWithZeroAndBadOptionsWithAnError)
{
    EXPECT_EQ(std::get<int>(Parse({"--help"})), 0);
    // A size needs exactly two numbers above 0, and 99999 is too large. Script and configuration
    // files must exist already when the options are parsed. A device needs text on both sides of
    // the equals sign, replay: needs a path, and a bare word is refused.
    for (std::vector<const char*> bad :
         std::vector<std::vector<const char*>>{{"--size", "540"},
                                               {"--size", "0x960"},
                                               {"--size", "540x960x2"},
                                               {"--size", "99999x10"},
                                               {"--frames", "0"},
                                               {"--frames", "many"},
                                               {"--log-level", "debug"},
                                               {"--script", "/no/such/script.txt"},
                                               {"--config", "/no/such/config.json"},
                                               {"--fullscreen"},
                                               {"--device", "browser"},
                                               {"--device", "=sim"},
                                               {"--device", "browser="},
                                               {"--ble", "radio"},
                                               {"--ble", "replay:"},
                                               {"extra"}}) {
        auto parsed = Parse(bad);
        // Stops here if options came back, since std::get<int> would throw on them. Each list has
        // at least one entry, so bad[0] can name the case.
        ASSERT_TRUE(std::holds_alternative<int>(parsed)) << bad[0];
        EXPECT_NE(std::get<int>(parsed), 0) << bad[0];
    }
}

}  // namespace
