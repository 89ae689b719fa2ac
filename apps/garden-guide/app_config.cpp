#include "garden-guide/app_config.h"

#include <tuple>

namespace garden {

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
    return config;
}

}  // namespace garden
