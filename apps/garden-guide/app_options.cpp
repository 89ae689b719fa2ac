/*
 * Turns the command line into AppOptions, or into an exit code when the program should stop. CLI11
 * checks values while parsing, and options that need converting land in plain locals first. After
 * a successful parse those locals become the size, the device map, the frame limit and the log
 * level. The conversions rely on the checks having run, so a loosened check needs its conversion
 * changed too.
 */
#include "garden-guide/app_options.h"

#include "garden-guide/bluetooth.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <map>
#include <vector>

namespace garden {
namespace {

constexpr int kMaxSide = 8192;

// "WxH" with both sides in 1..kMaxSide.
bool ParseSize(const std::string& text, int& width, int& height)
{
    // Splits at the first x: "1080x1920" gives x = 4, then "1080" and "1920". In "10x20x30" the
    // second part is "20x30", which number() refuses.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return false;
    }
    auto number = [](std::string_view part, int& value) {
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars stops at the first character it cannot use, so the end test is what refuses
        // "10p"; an empty part or an overflowing number sets `error`, and a negative one fails the
        // range test.
        return error == std::errc() && end == part.data() + part.size() && value >= 1 && value <= kMaxSide;
    };
    std::string_view all(text);
    return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

}  // namespace

std::variant<AppOptions, int> ParseCommandLine(int argc, const char* const* argv)
{
    AppOptions options;
    CLI::App app{"Garden Guide: the visitor's guide to the botanical garden, in its player."};
    app.name("garden-guide");
    std::string size;
    std::string level = "info";
    int64_t frames = 0;
    std::vector<std::string> devices;
    std::string ble;
    std::string location;
    std::string camera;

    app.add_option("--scene", options.scene, "scene to start with (assets/scenes/NAME.json)");
    app.add_flag("--headless", options.headless,
                 "draw offscreen with no display, 1/60 s of game time per frame");
    app.add_option("--size", size, "window or headless screen size in pixels, WxH")
        ->check(CLI::Validator(
            [](std::string& text) {
                int width = 0;
                int height = 0;
                return ParseSize(text, width, height)
                           ? std::string()
                           : "expected WxH with sides from 1 to " + std::to_string(kMaxSide);
            },
            "WxH"));
    app.add_option("--script", options.script, "script to play (see Scripts in README.md)")
        ->check(CLI::ExistingFile);
    app.add_option("--screenshot", options.screenshot, "PNG file written after the last frame");
    app.add_option("--dump-tree", options.dumpTree, "JSON file of the UI tree written after the last frame");
    app.add_option(
        "--stats", options.stats,
        "JSON file of the frame count and each frame phase's p50, p99 and max in ms, written at exit "
        "(headless, the frames a window would draw are drawn)");
    auto* framesOption = app.add_option("--frames", frames, "stop after N frames")
                             ->check(CLI::Range(int64_t(1), int64_t(1) << 40));
    app.add_option("--until-shown", options.untilShown,
                   "stop after the first frame that shows an element named NAME, printing the time "
                   "since the start (for measuring)");
    app.add_option(
           "--config", options.config,
           "deployment settings (JSON); default: $XDG_CONFIG_HOME/garden-guide/config.json when it exists")
        ->check(CLI::ExistingFile);
    app.add_option(
           "--ble", ble,
           "Bluetooth LE plug-in: bluez, sim (a simulated garden walk), replay:FILE (an advertisement "
           "log) or none; the same as --device ble=...")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Parsed here just to check it; the text itself goes into the device map later.
                auto choice = BleChoice::Parse(text);
                return choice ? std::string() : choice.error().message;
            },
            "PLUGIN"));
    app.add_option("--record-beacons", options.recordBeacons,
                   "write every beacon advertisement heard to FILE, in the form --ble replay:FILE reads");
    app.add_option("--device", devices,
                   "a device's backend, FACILITY=BACKEND (repeatable; the simulated one is \"sim\")")
        ->check(CLI::Validator(
            [](std::string& text) {
                const size_t equals = text.find('=');
                // Both sides must be non-empty: "=sim" and "ble=" fail, and the split after
                // parsing can rely on finding an '='.
                return equals != std::string::npos && equals > 0 && equals + 1 < text.size()
                           ? std::string()
                           : "expected FACILITY=BACKEND";
            },
            "FACILITY=BACKEND"));
    app.add_option("--location", location, "the location service: gpsd, sim or none (--device location=...)")
        ->check(CLI::IsMember({"gpsd", "sim", "none"}));
    app.add_option("--camera", camera, "the camera: v4l2, picture or none (--device camera=...)")
        ->check(CLI::IsMember({"v4l2", "picture", "none"}));
    app.add_option("--log-level", level, "lowest level logged: info, warning or error")
        ->check(CLI::IsMember({"info", "warning", "error"}, CLI::ignore_case));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 throws for --help too, so this one path serves both; exit() prints the message and
        // gives the code.
        return app.exit(error);
    }
    if (!size.empty()) {
        // The result can be ignored: the option's check has already accepted this same text.
        ParseSize(size, options.width, options.height);
    }
    for (const std::string& device : devices) {
        const size_t equals = device.find('=');
        // Split at the first '=', so a later one stays in the backend: "ble=replay:a=b.log" gives
        // "ble" and "replay:a=b.log". A facility given twice keeps the last.
        options.devices[device.substr(0, equals)] = device.substr(equals + 1);
    }
    if (!ble.empty()) {
        // Written after the --device entries, so --ble wins over --device ble=... wherever it
        // stands on the line; --location and --camera do the same below.
        options.devices["ble"] = ble;
    }
    for (const auto& [facility, backend] : {std::pair{"location", &location}, std::pair{"camera", &camera}}) {
        if (!backend->empty()) {
            options.devices[facility] = *backend;
        }
    }
    if (framesOption->count() > 0) {
        // Tested by count so that a run without --frames leaves the optional empty, which is not
        // the same as a limit of 0.
        options.frames = frames;
    }
    static const std::map<std::string, engine::LogLevel> kLevels = {{"info", engine::LogLevel::Info},
                                                                    {"warning", engine::LogLevel::Warning},
                                                                    {"error", engine::LogLevel::Error}};
    // The check ignores case but the map's keys are lowercase, so "WARNING" must be lowered first
    // or at() would throw.
    options.logLevel = kLevels.at(CLI::detail::to_lower(level));
    return options;
}

}  // namespace garden
