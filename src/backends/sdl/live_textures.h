#pragma once

#include "backends/sdl/picture_cache.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace ui {
class LivePicture;
}

namespace backends::sdl {

// Streaming textures of live pictures (camera frames): one per picture, made when it is first
// drawn or changes size, its pixels uploaded again only when the picture has a new version.
// Textures of pictures no frame drew are dropped at the end of the frame. Needs the renderer
// alive; main thread only.
class LiveTextures
{
public:
    explicit LiveTextures(SDL_Renderer* renderer) : _renderer(renderer) {}

    // The texture showing `picture`'s current pixels, or null for an empty picture. Valid until
    // EndFrame.
    const Picture* Get(const std::shared_ptr<const ui::LivePicture>& picture);
    // Whether a picture drawn since the last EndFrame has pixels newer than those uploaded.
    bool Changed() const;
    void EndFrame();
    size_t size() const { return _textures.size(); }

private:
    struct Entry
    {
        Picture picture;
        std::weak_ptr<const ui::LivePicture> source;
        std::uint64_t version = 0;
        bool used = false;
    };

    SDL_Renderer* _renderer;
    std::unordered_map<std::uint64_t, Entry> _textures;  // by picture id
};

}  // namespace backends::sdl
