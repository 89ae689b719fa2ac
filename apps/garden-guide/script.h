#pragma once

#include "platform/engine/result.h"
#include "platform/ui/event.h"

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

}  // namespace script

using ScriptCommand =
    std::variant<script::Wait, script::Frames, script::TapElement, script::TapPoint, script::Drag,
                 script::Pinch, script::Key, script::Type, script::Scene, script::Screenshot, script::Dump>;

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
};

// Reads every line before anything runs: the first bad line is an error at "path:line".
engine::Result<Script> ParseScript(std::string_view text, std::string path);
engine::Result<Script> ReadScript(const std::string& path);

}  // namespace garden
