#include "backends/sdl/picture_cache.h"

#include "platform/engine/log.h"

#include <SDL_image.h>

#include <filesystem>

namespace backends::sdl {
namespace {

bool IsOpaque(SDL_Surface& surface)
{
    if (SDL_ISPIXELFORMAT_ALPHA(surface.format->format) || SDL_HasColorKey(&surface)) {
        return false;
    }
    if (const SDL_Palette* palette = surface.format->palette) {
        for (int i = 0; i < palette->ncolors; ++i) {
            if (palette->colors[i].a != 255) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

const Picture* PictureCache::Get(std::string_view path)
{
    auto it = _pictures.find(path);
    if (it == _pictures.end()) {
        it = _pictures.emplace(std::string(path), Load(std::string(path))).first;
    }
    return it->second.texture ? &it->second : nullptr;
}

std::vector<std::string> PictureCache::AssetFolders(const std::string& assetsRoot)
{
    return {assetsRoot, (std::filesystem::path(assetsRoot) / "garden/photos").string()};
}

std::string PictureCache::FileOf(std::string_view path) const
{
    namespace fs = std::filesystem;
    if (path.empty()) {
        return {};
    }
    std::error_code error;
    for (const std::string& folder : _folders) {
        fs::path base = fs::path(folder) / fs::path(path);
        if (fs::is_regular_file(base, error)) {
            return base.string();
        }
        for (const char* extension : {".png", ".jpg", ".jpeg", ".PNG", ".JPG", ".JPEG"}) {
            fs::path candidate = base;
            candidate += extension;
            if (fs::is_regular_file(candidate, error)) {
                return candidate.string();
            }
        }
    }
    return {};
}

Picture PictureCache::Load(const std::string& path) const
{
    Picture picture;
    std::string file = FileOf(path);
    if (file.empty()) {
        engine::Log::Warning("Missing picture \"{}\"", path);
        return picture;
    }
    SurfacePtr surface(IMG_Load(file.c_str()));
    if (surface) {
        picture.texture.reset(SDL_CreateTextureFromSurface(_renderer, surface.get()));
    }
    if (!picture.texture) {
        engine::Log::Warning("Cannot read picture \"{}\": {}", file,
                             surface ? SDL_GetError() : IMG_GetError());
        return picture;
    }
    SDL_SetTextureBlendMode(picture.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture.texture.get(), SDL_ScaleModeLinear);
    picture.opaque = IsOpaque(*surface);
    picture.width = surface->w;
    picture.height = surface->h;
    return picture;
}

}  // namespace backends::sdl
