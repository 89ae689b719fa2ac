/*
 * Owning pointers for SDL textures and surfaces: each hands its object back to SDL through the
 * matching call when it is destroyed.
 */
#pragma once

#include <SDL_render.h>

#include <memory>

namespace backends::sdl {

struct TextureDeleter
{
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

struct SurfaceDeleter
{
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace backends::sdl
