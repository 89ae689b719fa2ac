#pragma once

#include "backends/sdl/picture_cache.h"
#include "backends/sdl/window_screen.h"
#include "platform/engine/configuration.h"
#include "platform/engine/result.h"

#include <cstdint>
#include <string>

namespace garden {

// Deployment settings read at start: a JSON object from --config FILE (else the desktop's
// $XDG_CONFIG_HOME/garden-guide/config.json when there is one), then environment variables, which win. The
// player's own are "assets" (GARDEN_ASSETS), the folder of scenes, documents and pictures; "font"
// (GARDEN_FONT), a font file used instead of DejaVu Sans; "fullscreen" (GARDEN_FULLSCREEN), a kiosk's window
// filling its screen from the start; and "maxPicturePixels" (GARDEN_MAX_PICTURE_PIXELS), the most pixels a
// picture may have to be shown; "renderer" (GARDEN_RENDERER), what draws a window: "auto" (the GPU where the
// machine has one, else software), "gpu" or "software". The whole configuration stays readable for the
// devices and subsystems that own other keys.
struct AppConfig
{
    std::string assetsRoot;
    std::string fontFile;  // empty: DejaVu Sans through fontconfig
    bool fullscreen = false;
    std::int64_t maxPicturePixels = backends::sdl::kDefaultMaxPicturePixels;
    backends::sdl::Renderer renderer = backends::sdl::Renderer::Auto;
    engine::Configuration configuration;

    // Reads `path` (none when empty) over the defaults; a bad file is an error at its position.
    static engine::Result<AppConfig> Read(const std::string& path, std::string defaultAssetsRoot);
    // The file to read: `given` (--config), else the desktop's one when it exists, else none.
    static std::string FileToRead(const std::string& given);
};

}  // namespace garden
