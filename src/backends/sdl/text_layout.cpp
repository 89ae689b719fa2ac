#include "backends/sdl/text_layout.h"

#include "backends/sdl/font_library.h"
#include "platform/ui/utf8.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace backends::sdl {
namespace {

float WidthOf(TTF_Font* font, const std::string& text)
{
    int width = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &width, nullptr) != 0) {
        return 0;
    }
    return float(width);
}

// Breaks one paragraph (no '\n') into lines no wider than `maxWidth`.
void BreakParagraph(TTF_Font* font, std::string_view paragraph, int maxWidth, std::vector<TextLine>& lines)
{
    std::string line;
    auto flush = [&] {
        lines.push_back({line, WidthOf(font, line)});
        line.clear();
    };
    size_t start = 0;
    while (start <= paragraph.size()) {
        size_t end = std::min(paragraph.find(' ', start), paragraph.size());
        std::string_view word = paragraph.substr(start, end - start);
        start = end + 1;
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (line.empty() || WidthOf(font, candidate) <= float(maxWidth)) {
            line = std::move(candidate);
        } else {
            flush();
            line = word;
        }
        // A word wider than the line on its own is cut between characters.
        while (WidthOf(font, line) > float(maxWidth)) {
            int extent = 0;
            int count = 0;
            TTF_MeasureUTF8(font, line.c_str(), maxWidth, &extent, &count);
            size_t cut = ui::utf8::BytesOf(line, std::max(count, 1));
            if (cut >= line.size()) {
                break;
            }
            std::string rest = line.substr(cut);
            line.resize(cut);
            flush();
            line = std::move(rest);
        }
    }
    flush();
}

}  // namespace

const TextBlock& TextLayout::Lay(std::string_view text, int pixelSize, bool wrap, float maxWidth)
{
    // Whole pixels, rounded: a box laid out to a measured width may come back a hair narrower.
    int width = wrap && std::isfinite(maxWidth) ? std::max(1, int(std::lround(maxWidth))) : -1;
    return _blocks.Get(text, pixelSize, width, [&] { return Break(text, pixelSize, width); });
}

TextLayout::Scaled TextLayout::LayAtSize(std::string_view text, float size, bool wrap, float maxWidth)
{
    int whole = std::max(1, int(std::lround(size)));
    float scale = size / float(whole);
    return {Lay(text, whole, wrap, maxWidth / scale), scale};
}

TextBlock TextLayout::Break(std::string_view text, int pixelSize, int maxWidth) const
{
    TextBlock block;
    TTF_Font* font = _fonts.Get(pixelSize);
    if (!font) {
        return block;
    }
    block.lineHeight = float(TTF_FontLineSkip(font));
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view paragraph = text.substr(start, end - start);
        if (maxWidth < 0) {
            std::string line(paragraph);
            block.lines.push_back({line, WidthOf(font, line)});
        } else {
            BreakParagraph(font, paragraph, maxWidth, block.lines);
        }
        start = end + 1;
    }
    for (const TextLine& line : block.lines) {
        block.width = std::max(block.width, line.width);
    }
    block.height = block.lineHeight * float(block.lines.size());
    return block;
}

}  // namespace backends::sdl
