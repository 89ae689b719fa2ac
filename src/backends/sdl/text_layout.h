#pragma once

#include "backends/sdl/recent_cache.h"

#include <string>
#include <string_view>
#include <vector>

namespace backends::sdl {

class FontLibrary;

struct TextLine
{
    std::string text;
    float width = 0;
};

// A text broken into lines at one font size.
struct TextBlock
{
    std::vector<TextLine> lines;
    float width = 0;       // of the widest line
    float height = 0;      // lines x lineHeight
    float lineHeight = 0;  // distance between baselines
};

// Breaks texts into lines and measures them, keeping the results of recent frames: a block asked
// for again (the same text, size and width) costs one lookup. Needs the font library alive.
class TextLayout
{
public:
    explicit TextLayout(FontLibrary& fonts) : _fonts(fonts) {}

    // `text` at `pixelSize`: lines end at each '\n' and, when `wrap`, wherever the next word
    // would pass `maxWidth` rounded to whole pixels (a word wider than that alone is broken
    // between characters). An infinite `maxWidth` does not wrap.
    // The reference stays valid until the next EndFrame.
    const TextBlock& Lay(std::string_view text, int pixelSize, bool wrap, float maxWidth);

    // A block for a fractional font size: laid out at the nearest whole size; `scale` times its
    // sizes gives the sizes at `size`.
    struct Scaled
    {
        const TextBlock& block;
        float scale;
    };
    Scaled LayAtSize(std::string_view text, float size, bool wrap, float maxWidth);

    // Forgets the blocks no frame asked for lately; call once per frame.
    void EndFrame() { _blocks.EndFrame(); }
    size_t cachedBlocks() const { return _blocks.size(); }

private:
    TextBlock Break(std::string_view text, int pixelSize, int maxWidth) const;

    FontLibrary& _fonts;
    RecentCache<TextBlock> _blocks;
};

}  // namespace backends::sdl
