#include "backends/sdl/screen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <memory>

namespace backends::sdl {

engine::Result<void> Screen::SaveScreenshot(const std::string& path) const
{
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> shot(
        SDL_CreateRGBSurfaceWithFormat(0, width(), height(), 32, SDL_PIXELFORMAT_ABGR8888), SDL_FreeSurface);
    if (!shot ||
        SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch) != 0) {
        return engine::Error{std::string("cannot read the frame: ") + SDL_GetError(), path};
    }
    std::error_code ignored;
    if (auto folder = std::filesystem::path(path).parent_path(); !folder.empty()) {
        std::filesystem::create_directories(folder, ignored);
    }
    if (IMG_SavePNG(shot.get(), path.c_str()) != 0) {
        return engine::Error{std::string("cannot write the screenshot: ") + IMG_GetError(), path};
    }
    return {};
}

}  // namespace backends::sdl
