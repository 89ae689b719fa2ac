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

// The code point starting at `at` and the byte after it; a stray byte counts as itself.
std::pair<char32_t, size_t> CodePointAt(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    size_t next = at + 1;
    for (int i = 0; i < extra && next < text.size() && ui::utf8::IsContinuation(text[next]); ++i, ++next) {
        point = point << 6 | (static_cast<unsigned char>(text[next]) & 0x3F);
    }
    return {point, next};
}

// One paragraph (no '\n') broken into lines no wider than `maxWidth`, greedily: each line holds
// as many words as fit, starts with no space, and a word wider than a line alone is cut between
// characters. A line's width is that of SDL_ttf measuring the line alone. Such a width only grows
// as words are added, so the sum of the glyphs' advances (kerning left out) guesses where a line
// ends and two or three measurements settle it, instead of one measurement per word: the cost
// grows with the text, not with the square of its words per line.
class ParagraphBreaker
{
public:
    ParagraphBreaker(TTF_Font* font, std::string_view paragraph, int maxWidth)
        : _font(font), _text(paragraph), _maxWidth(float(maxWidth)), _advances(paragraph.size() + 1, 0)
    {
        for (size_t at = 0; at < paragraph.size();) {
            const auto [point, next] = CodePointAt(paragraph, at);
            int advance = 0;
            if (TTF_GlyphMetrics32(font, point, nullptr, nullptr, nullptr, nullptr, &advance) != 0) {
                advance = 0;
            }
            for (size_t i = at + 1; i <= next; ++i) {
                _advances[i] = _advances[at] + float(advance);
            }
            if (point == ' ') {
                _ends.push_back(at);
            }
            at = next;
        }
        _ends.push_back(paragraph.size());
    }

    void Break(std::vector<TextLine>& lines)
    {
        const size_t words = _ends.size();
        size_t word = 0;
        while (true) {
            // The spaces where the line before ended are dropped.
            while (word < words && Begin(word) == End(word)) {
                ++word;
            }
            if (word == words) {
                lines.push_back({});
                return;
            }
            size_t from = Begin(word);
            while (true) {
                const Fit fit = FitFrom(from, word);
                if (fit.last > word) {
                    lines.push_back({std::string(_text.substr(from, End(fit.last - 1) - from)), fit.width});
                    word = fit.last;
                    break;
                }
                // The word does not fit alone: its first part fills a line, or, when not even one
                // character fits, it stays whole on a line too wide.
                const size_t cut = Cut(from, End(word));
                if (cut >= End(word) - from) {
                    lines.push_back(
                        {std::string(_text.substr(from, End(word) - from)), Width(from, End(word))});
                    ++word;
                    break;
                }
                lines.push_back({std::string(_text.substr(from, cut)), Width(from, from + cut)});
                from += cut;
            }
            if (word == words) {
                return;
            }
        }
    }

private:
    // A line from `from` holds the words before `last`: from `first` (none when `last` is
    // `first`), `width` wide.
    struct Fit
    {
        size_t last;
        float width;
    };

    Fit FitFrom(size_t from, size_t first)
    {
        const size_t words = _ends.size();
        size_t last = first;
        while (last < words && Guess(from, End(last)) <= _maxWidth) {
            ++last;
        }
        float width = last > first ? Width(from, End(last - 1)) : 0;
        bool nextFits = true;  // as far as known
        while (last > first && width > _maxWidth) {
            --last;
            width = last > first ? Width(from, End(last - 1)) : 0;
            nextFits = false;
        }
        while (nextFits && last < words) {
            const float wider = Width(from, End(last));
            if (wider > _maxWidth) {
                break;
            }
            width = wider;
            ++last;
        }
        return {last, width};
    }

    // Bytes of the characters from `from` that fill a line (at least one), as SDL_ttf counts them.
    size_t Cut(size_t from, size_t to)
    {
        _scratch.assign(_text.substr(from, to - from));
        int extent = 0;
        int count = 0;
        TTF_MeasureUTF8(_font, _scratch.c_str(), int(_maxWidth), &extent, &count);
        return ui::utf8::BytesOf(_scratch, std::max(count, 1));
    }

    float Width(size_t from, size_t to)
    {
        _scratch.assign(_text.substr(from, to - from));
        return WidthOf(_font, _scratch);
    }
    float Guess(size_t from, size_t to) const { return _advances[to] - _advances[from]; }
    size_t Begin(size_t word) const { return word == 0 ? 0 : _ends[word - 1] + 1; }
    size_t End(size_t word) const { return _ends[word]; }

    TTF_Font* _font;
    std::string_view _text;
    float _maxWidth;
    std::vector<float> _advances;  // of the glyphs before each byte
    std::vector<size_t> _ends;     // of each word: a space, or the paragraph's end
    std::string _scratch;          // a run measured, ended by a zero byte for SDL_ttf
};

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
            ParagraphBreaker(font, paragraph, maxWidth).Break(block.lines);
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
