#pragma once

#include "platform/engine/json_file.h"
#include "platform/engine/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// One setting's value and where it came from, for an error that names it.
struct Setting
{
    std::string value;
    std::string where;  // "FILE:LINE:COLUMN" of the value in the file, or the environment variable
};

// The app's deployment settings, read-only: a JSON object from the configuration file, where an
// environment variable, when set and not empty, overrides its one key. Read at start on the main
// thread; components reach it as the player's engine::Configuration service.
class Configuration
{
public:
    // No file: only the environment.
    Configuration() = default;
    // Reads `path` (no file when empty); a bad file or one that is no JSON object is an error at
    // its position.
    static Result<Configuration> Read(const std::string& path);

    const std::string& path() const { return _file ? _file->path() : kNoPath; }
    // The file's value of `key`, or null when the file does not have it.
    const Json* Find(std::string_view key) const;

    // A text setting: the variable's value, else the file's, else nothing. A value of the file
    // that is no text is an error at its position.
    Result<std::optional<Setting>> Text(std::string_view key, const char* variable) const;
    // A true/false setting; the variable takes "1", "true", "yes", "0", "false" or "no".
    Result<std::optional<bool>> Flag(std::string_view key, const char* variable) const;
    // A whole number above 0, in the file or the variable.
    Result<std::optional<std::int64_t>> Count(std::string_view key, const char* variable) const;

    // A host setting: a text that IsBareHost accepts, or nothing when unset. Another text is the
    // error "setting 'KEY' (VARIABLE) must be WHAT with an optional port, like EXAMPLES, not "TEXT"".
    Result<std::optional<std::string>> Host(std::string_view key, const char* variable, std::string_view what,
                                            std::string_view examples) const;

    // "FILE:LINE:COLUMN" of the file's value of `key` (of the file when it has none).
    std::string Where(std::string_view key) const;

private:
    static inline const std::string kNoPath;
    std::optional<JsonFile> _file;
};

// Whether `text` is a host name (letters, digits and hyphens in dot-separated labels) with an
// optional ":port", and nothing else: no scheme, slash, space or user part.
bool IsBareHost(std::string_view text);

}  // namespace engine
