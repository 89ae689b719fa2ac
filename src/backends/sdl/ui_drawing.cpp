/*
 * Builds the drawing objects over one set of fonts and pictures, then lends a panel pointers to
 * the two hooks.
 */
#include "backends/sdl/ui_drawing.h"

#include "platform/ui/panel.h"

namespace backends::sdl {

// Members initialise in header order, so the layout, textures and pictures must stay declared
// before the renderer and hooks that take them.
UiDrawing::UiDrawing(SDL_Renderer* renderer, FontLibrary& fonts, const std::string& assetsRoot,
                     std::int64_t maxPicturePixels)
    : _layout(fonts),
      _textures(renderer, fonts),
      _pictures(renderer, PictureCache::AssetFolders(assetsRoot), maxPicturePixels),
      _renderer(renderer, _layout, _textures, _pictures),
      _measurer(_layout),
      _source(_pictures)
{}

void UiDrawing::Attach(ui::Panel& panel)
{
    panel.SetTextMeasurer(&_measurer);
    panel.SetPictureSource(&_source);
}

}  // namespace backends::sdl
