#pragma once

#include "backends/sdl/geometry_batch.h"
#include "platform/ui/style_types.h"

#include <string_view>

namespace backends::sdl {

class TextLayout;
class TextTextures;

struct TextStyle
{
    float size = 16;  // pixels of the box's local space
    SDL_Color color{0, 0, 0, 255};
    ui::TextAlign horizontal = ui::TextAlign::Left;
    ui::VerticalAlign vertical = ui::VerticalAlign::Top;
    bool wrap = false;
};

// Draws a text inside a box: broken into lines by TextLayout, each line a cached texture of
// its colour. Glyphs are drawn at the size the box has on the screen (in
// steps of a quarter octave, so that a zoom in progress does not make a texture per frame).
class TextPainter
{
public:
    TextPainter(TextLayout& layout, TextTextures& textures, GeometryBatch& batch)
        : _layout(layout), _textures(textures), _batch(batch)
    {}

    // The box is (0,0)-(w,h) in the local space of `toScreen`.
    void Draw(const Affine& toScreen, float w, float h, std::string_view text, const TextStyle& style);

    // The caret of a one-line text field before code point `cursor` of `line`.
    void DrawCaret(const Affine& toScreen, float w, float h, std::string_view line, int cursor,
                   const TextStyle& style);

    // The pixel size glyphs are drawn at for `size` at `screenScale` screen pixels per unit.
    static int RasterSize(float size, float screenScale);

private:
    TextLayout& _layout;
    TextTextures& _textures;
    GeometryBatch& _batch;
};

}  // namespace backends::sdl
