#pragma once

#include "backends/sdl/recent_cache.h"
#include "backends/sdl/sdl_handles.h"

#include <string_view>

namespace backends::sdl {

class FontLibrary;

// One line of text drawn in its colour on a transparent texture.
struct LineTexture
{
    TexturePtr texture;
    int width = 0;
    int height = 0;
};

// Textures of the text lines that recent frames drew. Needs the renderer and fonts alive.
class TextTextures
{
public:
    TextTextures(SDL_Renderer* renderer, FontLibrary& fonts) : _renderer(renderer), _fonts(fonts) {}

    // `line` at `pixelSize` in `color` (its alpha is left out: opacity is applied when drawing);
    // null for an empty line or one SDL_ttf cannot draw. Valid until EndFrame.
    //
    // Glyphs are drawn in their colour rather than in white and tinted: the software renderer
    // blends an untinted texture several times faster.
    const LineTexture* Get(std::string_view line, int pixelSize, SDL_Color color);
    void EndFrame() { _lines.EndFrame(); }

private:
    LineTexture Draw(std::string_view line, int pixelSize, SDL_Color color) const;

    SDL_Renderer* _renderer;
    FontLibrary& _fonts;
    RecentCache<LineTexture> _lines;
};

}  // namespace backends::sdl
