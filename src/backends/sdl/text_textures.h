#pragma once

#include "backends/sdl/recent_cache.h"
#include "backends/sdl/sdl_handles.h"

#include <string_view>

namespace backends::sdl {

class FontLibrary;

// One line of text drawn in white on a transparent texture; drawing it tinted gives any colour.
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

    // `line` at `pixelSize`; null for an empty line or one SDL_ttf cannot draw. Valid until EndFrame.
    const LineTexture* Get(std::string_view line, int pixelSize);
    void EndFrame() { _lines.EndFrame(); }
    size_t cachedLines() const { return _lines.size(); }

private:
    LineTexture Draw(std::string_view line, int pixelSize) const;

    SDL_Renderer* _renderer;
    FontLibrary& _fonts;
    RecentCache<LineTexture> _lines;
};

}  // namespace backends::sdl
