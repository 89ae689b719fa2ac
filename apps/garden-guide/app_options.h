#pragma once

#include "platform/engine/log.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace garden {

// The garden-guide command line.
struct AppOptions
{
    std::string scene;  // empty: the start scene
    bool headless = false;
    int width = 0;  // 0 x 0: headless 1080 x 1920, a window fitted to the desktop
    int height = 0;
    std::string script;
    std::string screenshot;  // written after the last frame
    std::string dumpTree;    // written after the last frame
    std::string stats;       // frame times of the run, written as JSON at exit
    std::optional<int64_t> frames;
    std::string config;  // empty: the desktop's file, when there is one
    std::map<std::string, std::string>
        devices;                // --device FACILITY=BACKEND, facility -> backend; --ble X is ble=X
    std::string recordBeacons;  // --record-beacons: the advertisement log to write
    std::string untilShown;     // --until-shown: the element whose first frame ends the run
    engine::LogLevel logLevel = engine::LogLevel::Info;
};

// The options, or the exit code when the program should stop now (after --help: 0, after a bad
// option: not 0; the message is already printed).
std::variant<AppOptions, int> ParseCommandLine(int argc, const char* const* argv);

}  // namespace garden
