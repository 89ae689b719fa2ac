#include "garden-guide/app_config.h"

#include <fmt/format.h>

#include <cstdlib>
#include <optional>
#include <tuple>

namespace garden {
namespace {

// A text setting of the file, overridden by the environment variable when that is set.
engine::Result<void> ReadText(const engine::JsonFile* file, const char* key, const char* variable,
                              std::string& value)
{
    if (file && file->json().contains(key)) {
        const engine::Json& json = file->json().at(key);
        if (!json.is_string()) {
            return file->ErrorAt(engine::Json::json_pointer() / key,
                                 fmt::format("setting '{}' must be a text", key));
        }
        value = json.get<std::string>();
    }
    if (const char* set = std::getenv(variable); set && *set) {
        value = set;
    }
    return {};
}

// A true/false setting of the file, overridden by the environment variable ("1", "true", "yes",
// "0", "false", "no") when that is set.
engine::Result<void> ReadFlag(const engine::JsonFile* file, const char* key, const char* variable,
                              bool& value)
{
    if (file && file->json().contains(key)) {
        const engine::Json& json = file->json().at(key);
        if (!json.is_boolean()) {
            return file->ErrorAt(engine::Json::json_pointer() / key,
                                 fmt::format("setting '{}' must be true or false", key));
        }
        value = json.get<bool>();
    }
    const char* set = std::getenv(variable);
    if (!set || !*set) {
        return {};
    }
    const std::string text = set;
    if (text == "1" || text == "true" || text == "yes") {
        value = true;
    } else if (text == "0" || text == "false" || text == "no") {
        value = false;
    } else {
        return engine::Error{std::string("must be true or false, not \"") + text + "\"", variable};
    }
    return {};
}

}  // namespace

engine::Result<AppConfig> AppConfig::Read(const std::string& path, std::string defaultAssetsRoot)
{
    AppConfig config;
    config.assetsRoot = std::move(defaultAssetsRoot);
    std::optional<engine::JsonFile> file;
    if (!path.empty()) {
        auto read = engine::JsonFile::Read(path);
        if (!read) {
            return read.error();
        }
        if (!read->json().is_object()) {
            return read->ErrorAt(engine::Json::json_pointer(), "the configuration must be a JSON object");
        }
        file.emplace(std::move(read.value()));
        config.settings = file->json();
    }
    const engine::JsonFile* source = file ? &*file : nullptr;
    for (auto [key, variable, value] : {std::tuple{"assets", "GARDEN_ASSETS", &config.assetsRoot},
                                        std::tuple{"font", "GARDEN_FONT", &config.fontFile}}) {
        if (auto done = ReadText(source, key, variable, *value); !done) {
            return done.error();
        }
    }
    if (auto done = ReadFlag(source, "fullscreen", "GARDEN_FULLSCREEN", config.fullscreen); !done) {
        return done.error();
    }
    return config;
}

}  // namespace garden
