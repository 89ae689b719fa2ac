#pragma once

#include "backends/sdl/geometry_batch.h"
#include "backends/sdl/live_textures.h"
#include "backends/sdl/text_painter.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ui {
struct Picture;
class Element;
class Panel;
struct ComputedStyle;
}  // namespace ui

namespace backends::sdl {

class PictureCache;
class TextLayout;
class TextTextures;

// Draws a panel's UI tree with SDL's renderer: background colours and pictures (scale modes,
// tint), borders with radii, text, opacity multiplied down the tree, clipping of overflow
// hidden, and every element's translation, scale and rotation. The panel is scaled into the
// screen as the panel says. Needs the renderer, the text
// caches and the picture cache alive; main thread only.
class UiRenderer
{
public:
    UiRenderer(SDL_Renderer* renderer, TextLayout& layout, TextTextures& textures, PictureCache& pictures);

    // Clears the screen and draws the tree as of its last layout. `settled`: as it shows once
    // nothing moves, the same whatever frames came before (tiled pictures wait for the tiles they
    // need and are resampled sharply); for captures.
    void Draw(const ui::Panel& panel, bool settled = false);
    // The software renderer's pixels, blended into directly (see GeometryBatch::SetTarget).
    void SetSoftwareTarget(SDL_Surface* target) { _batch.SetTarget(target); }
    // Whether a frame of `panel` would differ from the last one drawn: the panel changed since
    // (see Panel::revision), a live picture drawn then has new pixels, or a tiled one would show
    // sharper.
    bool NeedsDrawing(const ui::Panel& panel) const;
    // Forgets text and live pictures no frame drew lately; once per drawn frame.
    void EndFrame();

    size_t drawCalls() const { return _batch.drawCalls(); }
    // The time Draw spent in SDL's raster calls, when counted.
    RasterTime& rasterTime() { return _batch.rasterTime(); }

    static constexpr SDL_Color kLetterbox{24, 24, 24, 255};
    static constexpr SDL_Color kPanelBackground{255, 255, 255, 255};

private:
    void DrawElement(const ui::Element& element, const Affine& parentToScreen, float parentOpacity);
    void DrawBox(const ui::Element& element, const ui::ComputedStyle& style, const Affine& toScreen,
                 float opacity);
    // By the handle the panel's picture source (SdlPictureSource over the same cache) gave it, else
    // by its path.
    const Picture* Find(const ui::Picture& picture);
    void DrawPicture(const Picture* picture, ui::ScaleMode mode, ui::Color tint, const Affine& toScreen,
                     float w, float h, const Radii& radii, float opacity, bool flipped = false);
    void DrawContent(const ui::Element& element, const ui::ComputedStyle& style, const Affine& toScreen,
                     float opacity);
    void SetClip(const SDL_Rect& clip);
    bool Visible(const Affine& toScreen, float w, float h) const;
    // Finds the last element in paint order whose box paints every pixel of the panel opaque and
    // keeps it with its ancestors, root first, in _coverPath: nothing painted before it shows, so
    // the walk skips it. Searches at most `budget` elements from the last painted on.
    bool FindCover(const ui::Element& element, const Affine& parentToScreen, float parentOpacity,
                   int& budget);
    bool Covers(const ui::Element& element, const ui::ComputedStyle& style, const Affine& toScreen,
                float opacity);

    SDL_Renderer* _renderer;
    PictureCache& _pictures;
    TextLayout& _layout;
    TextTextures& _textures;
    LiveTextures _live;
    GeometryBatch _batch;
    TextPainter _text;
    SDL_Rect _clip{};
    SDL_Rect _panelClip{};
    std::vector<const ui::Element*> _coverPath;  // root first; empty without a cover
    std::size_t _coverDepth = 0;                 // how much of the path the walk has passed
    bool _settled = false;                       // of the Draw under way
    const ui::Panel* _drawnPanel = nullptr;
    std::uint64_t _drawnRevision = 0;
};

}  // namespace backends::sdl
