#pragma once

#include "platform/engine/result.h"
#include "platform/ui/event.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace garden {

// The lines of a script (see "Scripts" in README.md). Coordinates are panel pixels.
namespace script {

struct Wait
{
    double seconds;
};
struct Frames
{
    int count;
};
// Waits until an element is shown (a card that a walk brings), at most `seconds`.
struct Await
{
    double seconds;
    std::string name;
};
// Waits until an element is shown with all its ancestors (a screen that a site's answer brings), at
// most `seconds` of real time, which a headless run's frames do not follow.
struct Until
{
    double seconds;
    std::string name;
};
// Taps the field `field` and types into it the newest password reset code that the garden site
// mailed to `email`.
struct TypeResetCode
{
    std::string email;
    std::string field;
};
struct TapElement
{
    std::string name;
};
struct TapPoint
{
    float x, y;
};
struct Drag
{
    float x1, y1, x2, y2;
    double seconds;
};
struct Pinch
{
    float x, y;
    float from, to;  // distance between the two fingers
    double seconds;
};
struct Key
{
    std::string name;
    ui::KeyCode keyCode;
};
struct Type
{
    std::string text;
};
struct Scene
{
    std::string name;
};
struct Screenshot
{
    std::string file;
};
struct Dump
{
    std::string file;
};
// One advertisement through the simulated Bluetooth LE plug-in.
struct Beacon
{
    std::string uuid;  // lower-case, hyphenated
    int major, minor;  // 0..65535
    int rssi, power;   // dBm, -128..127
};
struct Walk
{
    std::string file;
};
// The simulated Bluetooth adapter's state.
struct Bluetooth
{
    enum class State
    {
        On,
        Off,
        Absent
    };
    State state;
};
// The simulated location service: a fix now, or a failure mode.
struct Gps
{
    enum class Kind
    {
        Fix,
        Fail,         // gps fail
        Initializing  // gps initializing: never gets a fix through
    };
    Kind kind = Kind::Fix;
    float latitude = 0, longitude = 0;
    std::optional<float> accuracy;  // metres
};
// What the picture camera shows: a picture file, a folder of frames, or "none".
struct Camera
{
    std::string source;
};
// A stored preference set (and saved) now, as the app's own screens would.
struct Preference
{
    std::string key;
    int value;
};

}  // namespace script

using ScriptCommand =
    std::variant<script::Wait, script::Frames, script::Await, script::Until, script::TypeResetCode,
                 script::TapElement, script::TapPoint, script::Drag, script::Pinch, script::Key, script::Type,
                 script::Scene, script::Screenshot, script::Dump, script::Beacon, script::Walk,
                 script::Bluetooth, script::Gps, script::Camera, script::Preference>;

struct ScriptLine
{
    int line;  // from 1
    ScriptCommand command;
};

struct Script
{
    std::string path;
    std::vector<ScriptLine> lines;  // comments and blank lines left out

    // "path:line", for messages about a line.
    std::string Where(int line) const { return path + ":" + std::to_string(line); }
    // Whether a line drives the simulated Bluetooth LE plug-in (beacon, walk, bluetooth).
    bool UsesSimulatedBluetooth() const;
    // Whether a line of this kind is in the script (such lines need the simulated device).
    template <class Command>
    bool Uses() const
    {
        for (const ScriptLine& line : lines) {
            if (std::holds_alternative<Command>(line.command)) {
                return true;
            }
        }
        return false;
    }
};

// Reads every line before anything runs: the first bad line is an error at "path:line".
engine::Result<Script> ParseScript(std::string_view text, std::string path);
engine::Result<Script> ReadScript(const std::string& path);

// A file a line names (a walk, a camera's picture or folder): as given when it is there, else
// under the assets.
std::string ScriptFilePath(const std::string& file, const std::string& assetsRoot);

}  // namespace garden
