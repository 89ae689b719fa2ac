/*
 * Renders single lines with SDL_ttf into textures cached by text, pixel size and opaque colour.
 * Get looks a line up and has Draw make it when it is not cached; a failed step there leaves an
 * entry without a texture, which Get turns into null.
 */
#include "backends/sdl/text_textures.h"

#include "backends/sdl/font_library.h"

#include <SDL_ttf.h>

#include <string>

namespace backends::sdl {

const LineTexture* TextTextures::Get(std::string_view line, int pixelSize, SDL_Color color)
{
    if (line.empty()) {
        return nullptr;
    }
    // Alpha is dropped before the key is built, so a fading text keeps using one texture.
    color.a = 255;
    int rgb = (color.r << 16) | (color.g << 8) | color.b;
    const LineTexture& drawn = _lines.Get(line, pixelSize, rgb, [&] { return Draw(line, pixelSize, color); });
    return drawn.texture ? &drawn : nullptr;
}

LineTexture TextTextures::Draw(std::string_view line, int pixelSize, SDL_Color color) const
{
    LineTexture drawn;
    TTF_Font* font = _fonts.Get(pixelSize);
    if (!font) {
        return drawn;
    }
    // The copy adds the closing zero byte that SDL_ttf needs and a view may lack.
    SurfacePtr surface(TTF_RenderUTF8_Blended(font, std::string(line).c_str(), color));
    if (!surface) {
        return drawn;
    }
    drawn.texture.reset(SDL_CreateTextureFromSurface(_renderer, surface.get()));
    if (drawn.texture) {
        SDL_SetTextureBlendMode(drawn.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(drawn.texture.get(), SDL_ScaleModeLinear);
        drawn.width = surface->w;
        drawn.height = surface->h;
    }
    return drawn;
}

}  // namespace backends::sdl
