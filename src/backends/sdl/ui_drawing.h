#pragma once

#include "backends/sdl/picture_cache.h"
#include "backends/sdl/text_layout.h"
#include "backends/sdl/text_textures.h"
#include "backends/sdl/ui_hooks.h"
#include "backends/sdl/ui_renderer.h"

#include <cstdint>
#include <string>

namespace backends::sdl {

class FontLibrary;

// What a panel is drawn with: the text layout and textures over the fonts, the asset pictures and
// the UI renderer, and the panel's hooks into them (its text measure and picture source). The app
// and the benchmarks build a screen's drawing this one way. Needs the SDL renderer and the fonts
// alive; main thread only.
class UiDrawing
{
public:
    UiDrawing(SDL_Renderer* renderer, FontLibrary& fonts, const std::string& assetsRoot,
              std::int64_t maxPicturePixels = kDefaultMaxPicturePixels);
    UiDrawing(const UiDrawing&) = delete;
    UiDrawing& operator=(const UiDrawing&) = delete;

    // The panel measures its texts and finds its pictures here from now on; `panel` must not
    // outlive this.
    void Attach(ui::Panel& panel);

    UiRenderer& renderer() { return _renderer; }
    PictureCache& pictures() { return _pictures; }
    TextLayout& layout() { return _layout; }
    TextTextures& textures() { return _textures; }

private:
    TextLayout _layout;
    TextTextures _textures;
    PictureCache _pictures;
    UiRenderer _renderer;
    SdlTextMeasurer _measurer;
    SdlPictureSource _source;
};

}  // namespace backends::sdl
