/*
 * Builds the run's settings in layers: the struct's defaults, then the caller's asset folder, then
 * whatever the configuration file or the environment sets. FileToRead picks the path and Read
 * takes it; an empty path means no file. Read stops at the first setting that fails, so a caller
 * gets a complete AppConfig or one error, never a half-filled one.
 */
#include "garden-guide/app_config.h"

#include "backends/linux/xdg_folders.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>
#include <tuple>

namespace garden {

std::string AppConfig::FileToRead(const std::string& given)
{
    if (!given.empty()) {
        return given;
    }
    const auto desktop =
        backends::linux::XdgFolder("XDG_CONFIG_HOME", ".config") / "garden-guide" / "config.json";
    // exists() clears `error` for a missing file but sets it when, say, the folder may not be
    // searched; the path is then still returned, so such a file is not silently taken for missing.
    std::error_code error;
    // A missing file is no error: the desktop need not have one. Any other entry there is read.
    return std::filesystem::exists(desktop, error) || error ? desktop.string() : std::string();
}

engine::Result<AppConfig> AppConfig::Read(const std::string& path, std::string defaultAssetsRoot)
{
    AppConfig config;
    config.assetsRoot = std::move(defaultAssetsRoot);
    auto configuration = engine::Configuration::Read(path);
    if (!configuration) {
        return configuration.error();
    }
    config.configuration = std::move(configuration.value());
    for (auto [key, variable, value] : {std::tuple{"assets", "GARDEN_ASSETS", &config.assetsRoot},
                                        std::tuple{"font", "GARDEN_FONT", &config.fontFile}}) {
        auto text = config.configuration.Text(key, variable);
        // Two layers: a failed result ends the read, while an empty optional inside a good one
        // means unset and leaves the default in place.
        if (!text) {
            return text.error();
        }
        if (*text) {
            *value = (*text)->value;
        }
    }
    auto fullscreen = config.configuration.Flag("fullscreen", "GARDEN_FULLSCREEN");
    if (!fullscreen) {
        return fullscreen.error();
    }
    config.fullscreen = fullscreen->value_or(false);
    auto maxPixels = config.configuration.Count("maxPicturePixels", "GARDEN_MAX_PICTURE_PIXELS");
    if (!maxPixels) {
        return maxPixels.error();
    }
    config.maxPicturePixels = maxPixels->value_or(config.maxPicturePixels);
    auto renderer = config.configuration.Text("renderer", "GARDEN_RENDERER");
    if (!renderer) {
        return renderer.error();
    }
    if (*renderer) {
        const auto named = backends::sdl::RendererNamed((*renderer)->value);
        if (!named) {
            return engine::Error{
                fmt::format("setting 'renderer' must be \"auto\", \"gpu\" or \"software\", not \"{}\"",
                            (*renderer)->value),
                (*renderer)->where};
        }
        config.renderer = *named;
    }
    return config;
}

}  // namespace garden
