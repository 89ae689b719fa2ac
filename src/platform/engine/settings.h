#pragma once

#include "platform/engine/json_file.h"

#include <set>
#include <string>
#include <vector>

namespace engine {

// Reads a component's scene settings into its settings struct, strictly: a key that is no field of
// the struct, or a value of the wrong type, is an error naming the JSON pointer of the bad value.
// Fields that are absent keep the struct's defaults.
class SettingsReader
{
public:
    struct Problem
    {
        Json::json_pointer pointer;  // relative to the settings object
        std::string message;
    };

    explicit SettingsReader(const Json& settings) : _settings(settings)
    {
        if (!_settings.is_object() && !_settings.is_null()) {
            _problems.push_back({Json::json_pointer(), "settings must be an object"});
        }
    }

    template <class T>
    void Field(const char* name, T& field)
    {
        _known.insert(name);
        if (!_settings.is_object() || !_settings.contains(name)) {
            return;
        }
        try {
            _settings.at(name).get_to(field);
        } catch (const Json::exception& e) {
            _problems.push_back({Json::json_pointer() / name,
                                 std::string("bad value for setting '") + name + "': " + Clean(e.what())});
        }
    }

    // Reports every key that no Field() asked for.
    void RejectUnknown()
    {
        if (!_settings.is_object()) {
            return;
        }
        for (const auto& [key, value] : _settings.items()) {
            if (!_known.count(key)) {
                _problems.push_back({Json::json_pointer() / key, "unknown setting '" + key + "'"});
            }
        }
    }

    const std::vector<Problem>& problems() const { return _problems; }

private:
    static std::string Clean(std::string what)
    {
        // "[json.exception.type_error.302] type must be number, but is string" -> the readable part.
        if (auto close = what.find("] "); close != std::string::npos) {
            return what.substr(close + 2);
        }
        return what;
    }

    const Json& _settings;
    std::set<std::string> _known;
    std::vector<Problem> _problems;
};

}  // namespace engine

#define GARDEN_SETTING_FIELD(field) reader.Field(#field, settings.field);

// Declares how the scene fills a settings struct: GARDEN_SETTINGS(MapDirectorSettings, minScale, maxScale)
// next to the struct. Each listed field is read under its own name.
#define GARDEN_SETTINGS(Type, ...)                                                   \
    inline void ReadSettings(engine::SettingsReader& reader, Type& settings)         \
    {                                                                                \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(GARDEN_SETTING_FIELD, __VA_ARGS__)) \
    }
