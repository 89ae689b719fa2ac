#pragma once

#include "platform/engine/result.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Json = nlohmann::json;

// Line and column (both from 1) of a byte offset in a text.
struct TextPosition
{
    int line = 1;
    int column = 1;
};

TextPosition PositionOfOffset(std::string_view text, size_t offset);

// The start of every line of a text, so that many offsets are placed for the cost of one pass.
// Keeps no reference to the text.
class LineIndex
{
public:
    explicit LineIndex(std::string_view text);
    TextPosition At(size_t offset) const;

private:
    std::vector<size_t> _starts;
    size_t _size = 0;
};

// Deepest nesting of arrays and objects a JSON file may have; a deeper file is an error at the
// first bracket too deep, so that nothing that walks a value runs out of stack.
constexpr int kMaxJsonDepth = 256;

// The whole text of a file; a file that cannot be opened or read is an error naming it. The text
// keeps `spare` bytes of capacity beyond its end, for a parser that reads past the end in blocks.
Result<std::string> ReadTextFile(const std::string& path, size_t spare = 0);

// A place to read whole files into that is kept from one read to the next, so that a large file
// does not cost a fresh allocation, and fresh pages, each time. Only grows.
class FileBuffer
{
public:
    // The file's whole text, valid until the next read, followed by `spare` zero bytes; an error as
    // ReadTextFile gives.
    Result<std::string_view> Read(const std::string& path, size_t spare = 0);

private:
    // Room for `size` bytes that keeps the first `kept` bytes.
    char* Room(size_t kept, size_t size);

    std::unique_ptr<char[]> _bytes;  // never cleared: a read fills what it gives
    size_t _capacity = 0;
};

// A JSON text that knows the file it came from, so that any value can be located as
// "file:line:column" for an error message. Not for use from two threads at once.
class JsonText
{
public:
    JsonText() = default;
    JsonText(std::string path, std::string text) : _path(std::move(path)), _text(std::move(text)) {}

    const std::string& path() const { return _path; }
    const std::string& text() const { return _text; }

    // "path:line:column" of the value at `pointer` (for a missing key: of the object that lacks it).
    // The first call indexes the text once; later ones cost what the pointer's depth costs.
    std::string Where(const Json::json_pointer& pointer) const;
    std::string Where(std::string_view pointer) const
    {
        return Where(Json::json_pointer(std::string(pointer)));
    }
    // Byte offset of the same place.
    size_t OffsetOf(const Json::json_pointer& pointer) const;
    Error ErrorAt(const Json::json_pointer& pointer, std::string message) const
    {
        return Error{std::move(message), Where(pointer)};
    }

private:
    struct Locator;

    const Locator& locator() const;

    std::string _path;
    std::string _text;
    mutable std::shared_ptr<const Locator> _locator;  // built at the first Where
};

// A parsed JSON file that still knows its text, so that any value can be located.
class JsonFile : public JsonText
{
public:
    // Reads and parses the file; a missing file, a syntax error, a number beyond a double and a
    // nesting deeper than kMaxJsonDepth are errors with their position.
    static Result<JsonFile> Read(const std::string& path);
    // Parses text that came from `path` (used for texts already in memory).
    static Result<JsonFile> Parse(std::string path, std::string text);

    const Json& json() const { return _json; }

private:
    explicit JsonFile(JsonText text) : JsonText(std::move(text)) {}

    Json _json;
};

// Byte offset in `text` of the value at `pointer`, or of the deepest value on its way that exists.
// Any text is safe; on text that is no JSON the offset is some place in it.
size_t OffsetOfPointer(std::string_view text, const Json::json_pointer& pointer);

}  // namespace engine
