#pragma once

#include "platform/engine/result.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::json;

// Line and column (both from 1) of a byte offset in a text.
struct TextPosition
{
    int line = 1;
    int column = 1;
};

TextPosition PositionOfOffset(std::string_view text, size_t offset);

// A parsed JSON file that still knows its text, so that any value can be located as
// "file:line:column" for an error message.
class JsonFile
{
public:
    // Reads and parses the file; a missing file or a syntax error is an error with its position.
    static Result<JsonFile> Read(const std::string& path);
    // Parses text that came from `path` (used for texts already in memory).
    static Result<JsonFile> Parse(std::string path, std::string text);

    const std::string& path() const { return _path; }
    const std::string& text() const { return _text; }
    const Json& json() const { return _json; }

    // "path:line:column" of the value at `pointer` (for a missing key: of the object that lacks it).
    std::string Where(const Json::json_pointer& pointer) const;
    std::string Where(std::string_view pointer) const
    {
        return Where(Json::json_pointer(std::string(pointer)));
    }
    Error ErrorAt(const Json::json_pointer& pointer, std::string message) const
    {
        return Error{std::move(message), Where(pointer)};
    }

private:
    std::string _path;
    std::string _text;
    Json _json;
};

// Byte offset in `text` of the value at `pointer`, or of the deepest value on its way that exists.
size_t OffsetOfPointer(std::string_view text, const Json::json_pointer& pointer);

}  // namespace engine
