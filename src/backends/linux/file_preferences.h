#pragma once

#include "platform/devices/preference_store.h"
#include "platform/engine/json_file.h"
#include "platform/engine/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace backends::linux {

// A preference file as read: its JSON object, kept whole so that a flush loses nothing of it, and
// a warning for each value that is no integer (it reads as absent).
struct PreferenceValues
{
    engine::Json object = engine::Json::object();
    std::vector<std::string> warnings;  // "FILE:LINE:COLUMN: ..."
};

// Parses a preference file's text; a text that is no JSON object is an error at its position.
engine::Result<PreferenceValues> ParsePreferences(const std::string& path, std::string_view text);

// Preferences in one JSON object of integers, by default
// $XDG_CONFIG_HOME/garden-guide/preferences.json (~/.config/... when the variable is unset).
//
// A flush replaces the file atomically: a temporary file in the same folder is written, synced
// and renamed over it, and the folder is synced, so a crash or a kill at any moment leaves the
// old file or the new one, whole. A file that cannot be parsed is one warning with its position;
// it is moved aside to FILE.corrupt (FILE.corrupt.1, ... when that exists) and the store starts
// empty. A flush that fails is an error line; the values stay in memory. Main thread only.
class FilePreferences : public devices::PreferenceStore
{
public:
    static std::string DefaultPath();

    // Reads `path`; a missing file is an empty store.
    explicit FilePreferences(std::string path);

    int GetInt(const std::string& key, int defaultValue) const override;
    void SetInt(const std::string& key, int value) override;
    bool Flush() override;

    const std::string& path() const { return _path; }

private:
    void Load();

    std::string _path;
    engine::Json _values = engine::Json::object();
};

}  // namespace backends::linux
