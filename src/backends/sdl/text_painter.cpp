/*
 * Puts a block of text, or a text field's caret, into the geometry batch. Lines are broken and
 * measured at the text's own size, while glyph textures are made at a size that follows the zoom
 * and are then scaled back to local units, so zooming changes sharpness but not line breaks. Text
 * and caret are aligned through the same two helpers, which keeps the caret in step with its line.
 */
#include "backends/sdl/text_painter.h"

#include "backends/sdl/text_layout.h"
#include "backends/sdl/text_textures.h"
#include "platform/ui/utf8.h"

#include <algorithm>
#include <cmath>

namespace backends::sdl {

int TextPainter::RasterSize(float size, float screenScale)
{
    // Rounds the zoom to the nearest quarter power of two: at 1.5, log2 is 0.585, which becomes
    // 0.5, so size 16 is drawn at 16 x 1.414 = 22.6, rounded to 23 pixels. A scale of zero or less
    // counts as 1, since log2 has no finite value there.
    float steps = screenScale > 0 ? std::round(4 * std::log2(screenScale)) / 4 : 0;
    return std::clamp(int(std::lround(size * std::exp2(steps))), 1, 512);
}

namespace {

// Where a line of `lineWidth` starts in a box of width `w`.
float LineStart(ui::TextAlign align, float w, float lineWidth)
{
    switch (align) {
        case ui::TextAlign::Center:
            return (w - lineWidth) / 2;
        case ui::TextAlign::Right:
            return w - lineWidth;
        case ui::TextAlign::Left:
            break;
    }
    return 0;
}

// Where a block of `blockHeight` starts in a box of height `h`.
float BlockTop(ui::VerticalAlign align, float h, float blockHeight)
{
    switch (align) {
        case ui::VerticalAlign::Middle:
            return (h - blockHeight) / 2;
        case ui::VerticalAlign::Bottom:
            return h - blockHeight;
        case ui::VerticalAlign::Top:
            break;
    }
    return 0;
}

}  // namespace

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

    float y = BlockTop(style.vertical, h, block.height * scale);
    for (const TextLine& line : block.lines) {
        if (const LineTexture* drawn = _textures.Get(line.text, raster, style.color)) {
            float width = float(drawn->width) * toLocal;
            float height = float(drawn->height) * toLocal;
            // The laid-out width, not the texture's, sets the start, so a line does not shift when
            // the raster size changes.
            float x = LineStart(style.horizontal, w, line.width * scale);
            UvMap uv{0, 0, 1 / width, 1 / height};
            _batch.Use(drawn->texture.get());
            _batch.FillBox(Translated(toScreen, x, y), width, height, {}, {255, 255, 255, style.color.a},
                           &uv);
        }
        // A line without a texture, such as an empty one, still takes up its height.
        y += block.lineHeight * scale;
    }
}

void TextPainter::DrawCaret(const Affine& toScreen, float w, float h, std::string_view line, int cursor,
                            const TextStyle& style)
{
    if (style.color.a == 0 || style.size <= 0) {
        return;
    }
    auto [block, scale] = _layout.LayAtSize(line, style.size, false, w);
    const float lineWidth = block.width * scale;
    const float lineHeight = block.lineHeight * scale;
    const float before =
        _layout.LayAtSize(line.substr(0, ui::utf8::BytesOf(line, cursor)), style.size, false, w).block.width;
    // `before` is measured at the whole font size, so it needs the same scale as the line.
    const float x = LineStart(style.horizontal, w, lineWidth) + before * scale;
    const float y = BlockTop(style.vertical, h, lineHeight);
    // Two screen pixels wide, whatever the zoom.
    const float width = 2 / std::max(ScaleOf(toScreen), 0.01f);
    _batch.Use(nullptr);
    _batch.FillBox(Translated(toScreen, x - width / 2, y), width, lineHeight, {}, style.color);
}

}  // namespace backends::sdl
