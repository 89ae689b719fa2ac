#pragma once

#include "backends/sdl/sdl_handles.h"

#include <map>
#include <string>
#include <string_view>

namespace backends::sdl {

struct Picture
{
    TexturePtr texture;
    int width = 0;
    int height = 0;
};

// Pictures by resource path under the assets folder, each loaded once. A resource path names a
// PNG or JPEG file with or without its extension ("photos/rose" finds photos/rose.jpg). Needs the
// renderer and SdlLibraries alive; main thread only.
class PictureCache
{
public:
    PictureCache(SDL_Renderer* renderer, std::string assetsRoot)
        : _renderer(renderer), _assetsRoot(std::move(assetsRoot))
    {}

    // The picture, or null when there is none at that path: the first miss of a path is one
    // warning, later ones are silent. Valid while the cache lives.
    const Picture* Get(std::string_view path);

    // The file a resource path names, or empty when none exists.
    std::string FileOf(std::string_view path) const;

private:
    Picture Load(const std::string& path) const;

    SDL_Renderer* _renderer;
    std::string _assetsRoot;
    std::map<std::string, Picture, std::less<>> _pictures;  // a miss is kept as an empty picture
};

}  // namespace backends::sdl
