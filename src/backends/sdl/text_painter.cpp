#include "backends/sdl/text_painter.h"

#include "backends/sdl/text_layout.h"
#include "backends/sdl/text_textures.h"

#include <algorithm>
#include <cmath>

namespace backends::sdl {

int TextPainter::RasterSize(float size, float screenScale)
{
    float steps = screenScale > 0 ? std::round(4 * std::log2(screenScale)) / 4 : 0;
    return std::clamp(int(std::lround(size * std::exp2(steps))), 1, 512);
}

void TextPainter::Draw(const Affine& toScreen, float w, float h, std::string_view text,
                       const TextStyle& style)
{
    if (text.empty() || style.color.a == 0 || style.size <= 0) {
        return;
    }
    // Lines are broken in local pixels at the text's own size; only the glyphs follow the zoom.
    auto [block, scale] = _layout.LayAtSize(text, style.size, style.wrap, w);
    int raster = RasterSize(style.size, ScaleOf(toScreen));
    float toLocal = style.size / float(raster);

    float y = 0;
    if (style.vertical == ui::VerticalAlign::Middle) {
        y = (h - block.height * scale) / 2;
    } else if (style.vertical == ui::VerticalAlign::Bottom) {
        y = h - block.height * scale;
    }
    for (const TextLine& line : block.lines) {
        const LineTexture* drawn = _textures.Get(line.text, raster, style.color);
        if (drawn) {
            float width = float(drawn->width) * toLocal;
            float height = float(drawn->height) * toLocal;
            float x = 0;
            if (style.horizontal == ui::TextAlign::Center) {
                x = (w - line.width * scale) / 2;
            } else if (style.horizontal == ui::TextAlign::Right) {
                x = w - line.width * scale;
            }
            UvMap uv{0, 0, 1 / width, 1 / height};
            _batch.Use(drawn->texture.get());
            _batch.FillBox(Translated(toScreen, x, y), width, height, {}, {255, 255, 255, style.color.a},
                           &uv);
        }
        y += block.lineHeight * scale;
    }
}

}  // namespace backends::sdl
