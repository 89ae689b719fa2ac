/*
 * Keeps integer preferences in memory as one JSON object: the constructor loads the file once,
 * GetInt and SetInt touch only that object, and Flush alone writes it back. Parsing and lookup
 * share the same integer test, so a value warned about at load is one for which GetInt answers the
 * caller's default.
 */
#include "backends/linux/file_preferences.h"

#include "backends/linux/atomic_file.h"
#include "backends/linux/xdg_folders.h"

#include "platform/engine/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace backends::linux {
namespace {

namespace fs = std::filesystem;

// The JSON value as an int, or nothing when it is no integer in the int range.
std::optional<int> AsInt(const engine::Json& value)
{
    if (value.is_number_integer()) {
        // The integer test also holds for unsigned values, which need their own comparison: read
        // as int64_t, 18446744073709551615 would become -1 and pass the range check.
        if (value.is_number_unsigned()) {
            const auto number = value.get<uint64_t>();
            return number <= uint64_t(std::numeric_limits<int>::max()) ? std::optional<int>(int(number))
                                                                       : std::nullopt;
        }
        const auto number = value.get<int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            return int(number);
        }
    }
    return std::nullopt;
}

std::string Reason(int error)
{
    return std::strerror(error);
}

}  // namespace

engine::Result<PreferenceValues> ParsePreferences(const std::string& path, std::string_view text)
{
    auto file = engine::JsonFile::Parse(path, std::string(text));
    if (!file) {
        return file.error();
    }
    // Valid JSON such as [1] still ends here, since lookups by key need an object; the empty
    // pointer stands for the document's root.
    if (!file->json().is_object()) {
        return file->ErrorAt(engine::Json::json_pointer(), "the preferences must be one JSON object");
    }
    PreferenceValues values;
    values.object = file->json();
    for (const auto& [key, value] : values.object.items()) {
        if (!AsInt(value)) {
            values.warnings.push_back(file->Where(engine::Json::json_pointer() / key) + ": preference '" +
                                      key + "' is no integer and reads as absent");
        }
    }
    return values;
}

std::string FilePreferences::DefaultPath()
{
    return (XdgFolder("XDG_CONFIG_HOME", ".config") / "garden-guide" / "preferences.json").string();
}

FilePreferences::FilePreferences(std::string path) : _path(std::move(path))
{
    Load();
}

void FilePreferences::Load()
{
    RemoveWriteLeftovers(_path);
    std::error_code missing;
    if (!fs::exists(_path, missing)) {
        return;
    }
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        engine::Log::Warning("cannot read the preferences {}: {}; they start empty", _path, Reason(errno));
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    auto parsed = ParsePreferences(_path, text.str());
    if (!parsed) {
        // The unreadable file leaves _path because the next Flush would otherwise replace it and
        // lose its content.
        const std::string aside = AsideName(_path);
        std::error_code error;
        fs::rename(_path, aside, error);
        engine::Log::Warning(
            "{}; {}, and the preferences start empty", parsed.error().ToString(),
            error ? "it cannot be moved aside (" + error.message() + ")" : "it is kept as " + aside);
        return;
    }
    for (const std::string& warning : parsed->warnings) {
        engine::Log::Warning("{}", warning);
    }
    // Reached only after a successful parse; every earlier return leaves the empty object that
    // _values starts with.
    _values = std::move(parsed->object);
}

int FilePreferences::GetInt(const std::string& key, int defaultValue) const
{
    auto it = _values.find(key);
    if (it == _values.end()) {
        return defaultValue;
    }
    // A key holding 2.5 or "7" gets the default just as a missing key does, without changing what
    // is stored.
    return AsInt(*it).value_or(defaultValue);
}

void FilePreferences::SetInt(const std::string& key, int value)
{
    // Adds the key or replaces whatever it held, a non-integer included; the file stays as it was
    // until Flush.
    _values[key] = value;
}

bool FilePreferences::Flush()
{
    // Writes the whole object, so entries that were read but never set, non-integers among them,
    // go back too.
    auto written = WriteFileAtomically(_path, _values.dump(2) + "\n");
    if (!written) {
        engine::Log::Error("cannot write the preferences {}: {} (the values stay in memory)", _path,
                           written.error().ToString());
        return false;
    }
    return true;
}

}  // namespace backends::linux
