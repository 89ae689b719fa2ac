#pragma once

#include "backends/sdl/sdl_handles.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace backends::sdl {

struct Picture
{
    TexturePtr texture;
    int width = 0;
    int height = 0;
    bool opaque = false;  // no pixel is see-through
};

// Pictures by resource path, each loaded once. A resource path names a PNG or JPEG file under
// one of the picture folders, with or without its extension ("thumbs/rose_thumb" finds
// thumbs/rose_thumb.jpg); the first folder that has it wins. Needs the renderer and
// SdlLibraries alive; main thread only.
class PictureCache
{
public:
    PictureCache(SDL_Renderer* renderer, std::vector<std::string> folders)
        : _renderer(renderer), _folders(std::move(folders))
    {}
    // The app's picture folders: the assets folder itself, then the garden's photos.
    static std::vector<std::string> AssetFolders(const std::string& assetsRoot);

    // The picture, or null when there is none at that path: the first miss of a path is one
    // warning, later ones are silent. Valid while the cache lives.
    const Picture* Get(std::string_view path);

private:
    // The file a resource path names, or empty when none exists.
    std::string FileOf(std::string_view path) const;
    Picture Load(const std::string& path) const;

    SDL_Renderer* _renderer;
    std::vector<std::string> _folders;
    std::map<std::string, Picture, std::less<>> _pictures;  // a miss is kept as an empty picture
};

}  // namespace backends::sdl
