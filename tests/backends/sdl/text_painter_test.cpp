/*
 * Draws text through TextPainter onto a 400 x 300 headless screen and judges the result by the
 * pixels read back. Each drawing starts from a black screen and flushes the batch before anything
 * is read; Lit then finds the box around all pixels that are not black. The tests compare that box
 * with the edges, sizes and places expected, not with exact glyph shapes.
 */
#include "backends/sdl/text_painter.h"

#include "backends/sdl/text_layout.h"
#include "backends/sdl/text_textures.h"
#include "sdl_fixture.h"

using namespace backends::sdl;

namespace {

struct Bounds
{
    // Starts inside out, so the first lit pixel sets all four edges through min and max. If none
    // is found, right stays -1, which is how empty() knows.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

struct TextPainterTest : SdlFixture
{
    // Members are destroyed in reverse order, so the batch and textures go before the screen that
    // owns their renderer. Keep the screen first.
    std::unique_ptr<HeadlessScreen> screen;
    std::optional<TextLayout> layout;
    std::optional<TextTextures> textures;
    std::optional<GeometryBatch> batch;

    void SetUp() override
    {
        SdlFixture::SetUp();
        screen = std::move(HeadlessScreen::Create(400, 300).value());
        layout.emplace(*fonts);
        textures.emplace(screen->renderer(), *fonts);
        batch.emplace(screen->renderer());
    }
    void Draw(const Affine& at, float w, float h, const char* text, TextStyle style)
    {
        SDL_SetRenderDrawColor(screen->renderer(), 0, 0, 0, 255);
        SDL_RenderClear(screen->renderer());
        TextPainter(*layout, *textures, *batch).Draw(at, w, h, text, style);
        batch->Flush();
    }
    // Where anything but black was drawn, and the reddest pixel's red.
    Bounds Lit(int* maxRed = nullptr)
    {
        Bounds b;
        for (int y = 0; y < screen->height(); ++y) {
            for (int x = 0; x < screen->width(); ++x) {
                SDL_Color c = screen->PixelAt(x, y);
                if (c.r + c.g + c.b > 0) {
                    b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x),
                         std::max(b.bottom, y)};
                    // Only ever raised, so the caller must set it to a start value such as 0.
                    if (maxRed) {
                        *maxRed = std::max(*maxRed, int(c.r));
                    }
                }
            }
        }
        return b;
    }
};

TEST_F(TextPainterTest, AlignsInsideTheBoxInItsColour)
{
    const Affine box{1, 0, 0, 1, 50, 50};  // a 300 x 200 box at (50, 50)
    struct Case
    {
        ui::TextAlign h;
        ui::VerticalAlign v;
        // The box covers 50 to 350 across and 50 to 250 down. Each case allows half its width and
        // a quarter of its height: right and bottom means 200 to 350 by 200 to 250.
        int minLeft, maxRight, minTop, maxBottom;
    };
    const Case cases[] = {
        {ui::TextAlign::Left, ui::VerticalAlign::Top, 50, 200, 50, 100},
        {ui::TextAlign::Right, ui::VerticalAlign::Bottom, 200, 350, 200, 250},
        {ui::TextAlign::Center, ui::VerticalAlign::Middle, 125, 275, 125, 175},
    };
    for (const Case& c : cases) {
        Draw(box, 300, 200, "Orchids", {30, {255, 0, 0, 255}, c.h, c.v, false});
        int red = 0;
        Bounds lit = Lit(&red);
        ASSERT_FALSE(lit.empty());
        EXPECT_GE(lit.left, c.minLeft);
        EXPECT_LE(lit.right, c.maxRight);
        EXPECT_GE(lit.top, c.minTop);
        EXPECT_LE(lit.bottom, c.maxBottom);
        // Glyph edges blend into the black, but somewhere inside a stroke the red must come close
        // to its full 255.
        EXPECT_GT(red, 200);
    }
}

TEST_F(TextPainterTest, WrapsToTheBoxWidth)
{
    Draw(Affine{1, 0, 0, 1, 10, 10}, 120, 280, "Rose Fern Palm Lily Iris",
         {24, {255, 255, 255, 255}, {}, {}, true});
    Bounds lit = Lit();
    EXPECT_LE(lit.right, 130);
    EXPECT_GT(lit.bottom - lit.top, 2 * 24);  // more than two lines
    // The same text unwrapped must pass the box's right edge, 10 + 120 = 130, which shows that
    // wrapping kept it inside before.
    Draw(Affine{1, 0, 0, 1, 10, 10}, 120, 280, "Rose Fern Palm Lily Iris",
         {24, {255, 255, 255, 255}, {}, {}, false});
    EXPECT_GT(Lit().right, 130);
}

TEST_F(TextPainterTest, ScaledBoxDrawsLargerGlyphs)
{
    Draw(Affine{1, 0, 0, 1, 0, 0}, 400, 300, "Ivy", {20, {255, 255, 255, 255}});
    Bounds small = Lit();
    // Half the box at twice the scale covers the same 400 x 300 pixels, so only the glyphs differ
    // in size.
    Draw(Affine{2, 0, 0, 2, 0, 0}, 200, 150, "Ivy", {20, {255, 255, 255, 255}});
    Bounds large = Lit();
    EXPECT_NEAR(float(large.right - large.left), 2.0f * float(small.right - small.left), 3);
    EXPECT_EQ(TextPainter::RasterSize(20, 2), 40);
    EXPECT_EQ(TextPainter::RasterSize(20, 1.01f), 20);  // a small zoom keeps the glyphs
}

// The software renderer drops a textured triangle whose coordinates round past 0..1; glyphs on a
// panel scaled into a window of any size must still show.
TEST_F(TextPainterTest, DrawsAtAnyScreenScaleAndPlace)
{
    for (float scale : {0.4167f, 0.5f, 0.73f}) {
        for (float size : {36.f, 40.f, 56.f, 88.f}) {
            // The fractional offset of 45.3 puts the glyphs between whole pixels.
            Draw(Affine{scale, 0, 0, scale, 45.3f, 0} * Affine::Translation(48, 96), 900, 200, "Garden Guide",
                 {size, {46, 94, 42, 255}});
            EXPECT_FALSE(Lit().empty()) << "scale " << scale << " size " << size;
        }
    }
}

TEST_F(TextPainterTest, NothingForEmptyOrTransparentText)
{
    Draw(Affine{}, 400, 300, "", {20, {255, 255, 255, 255}});
    EXPECT_TRUE(Lit().empty());
    // Only the alpha of 0 keeps this word from showing.
    Draw(Affine{}, 400, 300, "Moss", {20, {255, 255, 255, 0}});
    EXPECT_TRUE(Lit().empty());
}

}  // namespace
