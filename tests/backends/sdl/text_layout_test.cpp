/*
 * Checks how TextLayout breaks text into measured lines and how long it keeps the finished blocks.
 * The first tests lay out short texts and compare the lines, widths and heights with what SDL_ttf
 * reports for the same strings, so expected line widths are measured at run time instead of being
 * written down. The parameterised suite at the end runs a plain word-by-word breaker over many
 * texts, sizes and widths, and requires the same lines with the same widths from TextLayout.
 */
#include "backends/sdl/text_layout.h"

#include "platform/ui/utf8.h"
#include "sdl_fixture.h"

#include <SDL_ttf.h>

#include <cmath>
#include <string_view>
#include <vector>

using namespace backends::sdl;

namespace {

struct TextLayoutTest : SdlFixture
{
    // Returned as a float, though TTF_SizeUTF8 reports whole pixels, so that it compares directly
    // with TextLine::width.
    float Width(const std::string& text, int size)
    {
        int width = 0;
        TTF_SizeUTF8(fonts->Get(size), text.c_str(), &width, nullptr);
        return float(width);
    }
};

// Words are separated by exactly one space and there is no line break, so joining the wrapped
// lines with single spaces must give this very string back. Doubled spaces or a newline here would
// break that check.
const char* kPage =
    "The rose garden holds more than four hundred kinds of roses, from wild species to the newest hybrids. "
    "Its beds follow the old walls of the kitchen garden.";

TEST_F(TextLayoutTest, WrapsAtWordsWithinTheWidthAndLosesNothing)
{
    TextLayout layout(*fonts);
    // The last width is fractional because the limit is the nearest whole pixel: for 641.5 a line
    // may be up to 642 wide.
    for (float maxWidth : {120.f, 300.f, 641.5f}) {
        const TextBlock& block = layout.Lay(kPage, 24, true, maxWidth);
        ASSERT_GT(block.lines.size(), 1u) << maxWidth;
        std::string joined;
        for (size_t i = 0; i < block.lines.size(); ++i) {
            const TextLine& line = block.lines[i];
            EXPECT_LE(line.width, std::round(maxWidth)) << line.text;
            EXPECT_FLOAT_EQ(line.width, Width(line.text, 24));
            // The space a line was broken at belongs to neither line, so it is put back here,
            // before each line but the first.
            joined += (i ? " " : "") + line.text;
            // Greedy: the next line's first word would not have fitted on this one.
            if (i + 1 < block.lines.size()) {
                // For a line of a single word, find gives npos and substr then takes the whole
                // line.
                std::string next = block.lines[i + 1].text.substr(0, block.lines[i + 1].text.find(' '));
                EXPECT_GT(Width(line.text + " " + next, 24), std::round(maxWidth))
                    << line.text << " | " << next;
            }
        }
        EXPECT_EQ(joined, kPage);
        EXPECT_FLOAT_EQ(block.height, block.lineHeight * float(block.lines.size()));
    }
}

TEST_F(TextLayoutTest, LineBreaksAlwaysEndLinesAndNoWrapKeepsLongLines)
{
    TextLayout layout(*fonts);
    // The width of 10 is far too small for these words; with wrapping off it must have no effect.
    // The two newlines in a row enclose an empty paragraph, which still takes a line of its own.
    const TextBlock& block = layout.Lay("Opening hours\n\n9 to 18", 20, false, 10);
    ASSERT_EQ(block.lines.size(), 3u);
    EXPECT_EQ(block.lines[0].text, "Opening hours");
    EXPECT_EQ(block.lines[1].text, "");
    EXPECT_EQ(block.lines[2].text, "9 to 18");
    // The block is as wide as its widest line, here the first.
    EXPECT_FLOAT_EQ(block.width, Width("Opening hours", 20));
    EXPECT_FLOAT_EQ(block.lineHeight, float(TTF_FontLineSkip(fonts->Get(20))));
}

TEST_F(TextLayoutTest, WordWiderThanTheLineIsCutBetweenCharacters)
{
    TextLayout layout(*fonts);
    const TextBlock& block = layout.Lay("Rhododendron ponticum", 24, true, 60);
    std::string joined;
    for (const TextLine& line : block.lines) {
        EXPECT_LE(line.width, 60) << line.text;
        EXPECT_FALSE(line.text.empty());
        // Joined without a separator, unlike the wrapping test, because cuts inside a word remove
        // nothing. The space between the two words is missing from the expected string too, so the
        // break has to fall there: the tail of the first word must not share a line with the start
        // of the second.
        joined += line.text;
    }
    EXPECT_GT(block.lines.size(), 3u);
    EXPECT_EQ(joined, "Rhododendronponticum");
}

TEST_F(TextLayoutTest, KeepsBlocksWhileFramesAskForThem)
{
    TextLayout layout(*fonts);
    // The address is kept because identity is the point: the same address from a second call means
    // the stored block was returned and not an equal new one. Both widths round to 400.
    const TextBlock* first = &layout.Lay("Palm house", 30, true, 400.4f);
    EXPECT_EQ(first, &layout.Lay("Palm house", 30, true, 399.6f));  // the same whole-pixel width
    // Laid once and not asked for again, while the loop asks for the other block in each frame.
    // After 300 frames EndFrame must have dropped this one and kept that one, which leaves a count
    // of 1.
    layout.Lay("Fern house", 30, false, 0);
    for (int frame = 0; frame < 300; ++frame) {
        layout.Lay("Palm house", 30, true, 400);
        layout.EndFrame();
    }
    EXPECT_EQ(layout.cachedBlocks(), 1u);
}

// The breaking that measured every candidate line word by word, kept as the reference the
// faster breaking must agree with line for line.
std::vector<TextLine> BreakWordByWord(TTF_Font* font, std::string_view text, int maxWidth)
{
    // An empty line, or one that cannot be measured, counts as 0 wide. The call in the condition
    // fills width before the last branch reads it.
    auto widthOf = [font](const std::string& line) {
        int width = 0;
        return line.empty() || TTF_SizeUTF8(font, line.c_str(), &width, nullptr) != 0 ? 0.f : float(width);
    };
    std::vector<TextLine> lines;
    size_t paragraphStart = 0;
    // The comparison includes the end of the text, so an empty text still gives one empty line and
    // a text ending in a newline gives an empty last line.
    while (paragraphStart <= text.size()) {
        const size_t paragraphEnd = std::min(text.find('\n', paragraphStart), text.size());
        const std::string_view paragraph = text.substr(paragraphStart, paragraphEnd - paragraphStart);
        paragraphStart = paragraphEnd + 1;
        std::string line;
        auto flush = [&] {
            lines.push_back({line, widthOf(line)});
            line.clear();
        };
        size_t start = 0;
        // Splitting at every space makes empty words, which decide what happens to runs of spaces.
        // Leading ones vanish, because an empty line plus an empty word stays empty; inner and
        // trailing ones survive while they fit: "a  b" gives "a", "" and "b", joined again as "a
        // b".
        while (start <= paragraph.size()) {
            const size_t end = std::min(paragraph.find(' ', start), paragraph.size());
            const std::string word(paragraph.substr(start, end - start));
            start = end + 1;
            std::string candidate = line.empty() ? word : line + " " + word;
            // An empty line takes any word, however wide; the loop below then cuts it to size.
            if (line.empty() || widthOf(candidate) <= float(maxWidth)) {
                line = std::move(candidate);
            } else {
                flush();
                line = word;
            }
            while (widthOf(line) > float(maxWidth)) {
                int extent = 0;
                int count = 0;
                TTF_MeasureUTF8(font, line.c_str(), maxWidth, &extent, &count);
                // The count is in characters and the cut in bytes, so a multi-byte character is
                // never split. At least one character is taken even when none fits, as at width 1,
                // or the loop would not advance.
                const size_t cut = ui::utf8::BytesOf(line, std::max(count, 1));
                // Nothing would be left after the cut, so the text stays whole on its line even
                // though it is too wide.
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
    return lines;
}

struct Paragraph
{
    const char* name;
    const char* text;
};

// GoogleTest prints parameters through this operator, so a failure shows the short name.
std::ostream& operator<<(std::ostream& out, const Paragraph& paragraph)
{
    return out << paragraph.name;
}

struct BreaksLikeWordByWordTest : TextLayoutTest, ::testing::WithParamInterface<Paragraph>
{
};

TEST_P(BreaksLikeWordByWordTest, AtEverySizeAndWidth)
{
    const std::string_view text = GetParam().text;
    for (int size : {14, 24, 32, 56}) {
        TextLayout layout(*fonts);
        // Widths a line of its first words fills exactly, and others.
        std::vector<int> widths{1, 9, 25, 60, 97, 150, 233, 377, 610, 984, 1597, 4000};
        // Each prefix ending before a space gives a width that it fills exactly, where confusing
        // "fits" with "is narrower than" would move a word to another line.
        for (size_t end = text.find(' '); end != std::string_view::npos; end = text.find(' ', end + 1)) {
            widths.push_back(int(Width(std::string(text.substr(0, end)), size)));
        }
        for (int maxWidth : widths) {
            // A text that starts with a space has an empty first prefix, 0 wide.
            if (maxWidth < 1) {
                continue;
            }
            const std::vector<TextLine> expected = BreakWordByWord(fonts->Get(size), text, maxWidth);
            const TextBlock& block = layout.Lay(text, size, true, float(maxWidth));
            // Fatal on a mismatch, since the loop below indexes both lists by the expected count.
            ASSERT_EQ(block.lines.size(), expected.size()) << "size " << size << ", width " << maxWidth;
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(block.lines[i].text, expected[i].text)
                    << "size " << size << ", width " << maxWidth << ", line " << i;
                EXPECT_EQ(block.lines[i].width, expected[i].width)
                    << "size " << size << ", width " << maxWidth << ", line " << i;
            }
        }
    }
}

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, BreaksLikeWordByWordTest,
    ::testing::Values(
        Paragraph{"Page", kPage},
        Paragraph{"Description",
                  "Domesticated in central Mexico, it was carried to Spain in the 16th century and has since "
                  "run wild around the Mediterranean, including Greece, where its fruit is called "
                  "frangosyko. The flat pads are stems that store water; besides spines they carry tufts of "
                  "tiny barbed bristles, glochids, which come away at a touch."},
        Paragraph{"LongWords",
                  "Rhododendron ponticum and Pseudotsuga menziesii var. glauca x "
                  "Supercalifragilisticexpialidociousnessandmore"},
        Paragraph{"OneLongWord", "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch"},
        Paragraph{"Spaces", "  two leading,   three inside  and two trailing  "},
        Paragraph{"OnlySpaces", "     "}, Paragraph{"Empty", ""},
        Paragraph{"NewLines", "Opening hours\n\n9 to 18 every day but Monday\n  indented\nlast \n"},
        Paragraph{"Accents",
                  "Crème brûlée à la carte, naïve façade, Ærøskøbing – Œuvres complètes: "
                  "ĀāĂăĄąĆćĈĉĊċČčĎďĐđĒēĔĕĖėĘęĚěĜĝĞğ"},
        Paragraph{"Greek", "Η ελιά είναι αειθαλές δέντρο της Μεσογείου με μικρά λευκά άνθη"},
        // Soft hyphens take no width, though their advance counts: lines hold more than a sum
        // of advances says. A 'j' ends a little wider than its advance.
        Paragraph{"SoftHyphens",
                  "Rho\u00ADdo\u00ADden\u00ADdron pon\u00ADti\u00ADcum, Pseu\u00ADdo\u00ADtsu\u00ADga "
                  "men\u00ADzie\u00ADsii and Aca\u00ADcia de\u00ADal\u00ADba\u00ADta by the "
                  "wa\u00ADter\u00ADfall\u00AD\u00AD\u00AD\u00AD\u00AD\u00AD\u00AD\u00AD\u00AD\u00AD j"},
        Paragraph{"Kerning", "AVATAR WAVY Type LTA Tw To Yo \"quoted\" (brackets) f/fl/ffi 1,000.00"}),
    [](const ::testing::TestParamInfo<Paragraph>& info) { return std::string(info.param.name); });

}  // namespace
