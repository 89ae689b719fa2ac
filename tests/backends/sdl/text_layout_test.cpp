#include "backends/sdl/text_layout.h"

#include "sdl_fixture.h"

#include <SDL_ttf.h>

#include <cmath>

using namespace backends::sdl;

namespace {

struct TextLayoutTest : SdlFixture
{
    float Width(const std::string& text, int size)
    {
        int width = 0;
        TTF_SizeUTF8(fonts->Get(size), text.c_str(), &width, nullptr);
        return float(width);
    }
};

const char* kPage =
    "The rose garden holds more than four hundred kinds of roses, from wild species to the newest hybrids. "
    "Its beds follow the old walls of the kitchen garden.";

TEST_F(TextLayoutTest, WrapsAtWordsWithinTheWidthAndLosesNothing)
{
    TextLayout layout(*fonts);
    for (float maxWidth : {120.f, 300.f, 641.5f}) {
        const TextBlock& block = layout.Lay(kPage, 24, true, maxWidth);
        ASSERT_GT(block.lines.size(), 1u) << maxWidth;
        std::string joined;
        for (size_t i = 0; i < block.lines.size(); ++i) {
            const TextLine& line = block.lines[i];
            EXPECT_LE(line.width, std::round(maxWidth)) << line.text;
            EXPECT_FLOAT_EQ(line.width, Width(line.text, 24));
            joined += (i ? " " : "") + line.text;
            // Greedy: the next line's first word would not have fitted on this one.
            if (i + 1 < block.lines.size()) {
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
    const TextBlock& block = layout.Lay("Opening hours\n\n9 to 18", 20, false, 10);
    ASSERT_EQ(block.lines.size(), 3u);
    EXPECT_EQ(block.lines[0].text, "Opening hours");
    EXPECT_EQ(block.lines[1].text, "");
    EXPECT_EQ(block.lines[2].text, "9 to 18");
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
        joined += line.text;
    }
    EXPECT_GT(block.lines.size(), 3u);
    EXPECT_EQ(joined, "Rhododendronponticum");
}

TEST_F(TextLayoutTest, KeepsBlocksWhileFramesAskForThem)
{
    TextLayout layout(*fonts);
    const TextBlock* first = &layout.Lay("Palm house", 30, true, 400.4f);
    EXPECT_EQ(first, &layout.Lay("Palm house", 30, true, 399.6f));  // the same whole-pixel width
    layout.Lay("Fern house", 30, false, 0);
    for (int frame = 0; frame < 300; ++frame) {
        layout.Lay("Palm house", 30, true, 400);
        layout.EndFrame();
    }
    EXPECT_EQ(layout.cachedBlocks(), 1u);
}

}  // namespace
