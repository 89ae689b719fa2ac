/*
 * Checks a sprite, made once for a pair of source and target formats, against SDL_BlitSurface.
 * Each case draws the same picture on two equal noise surfaces, one through the sprite and one
 * through SDL, with the same position, clip and colour, and then compares every byte. Pairs of
 * formats that can't be drawn the same way must be refused when the sprite is made.
 */
#include "backends/sdl/software_sprite.h"

#include "backends/sdl/sdl_handles.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

using namespace backends::sdl;

namespace {

// The same seed gives the same bytes, which is how the tests get several equal backgrounds without
// copying one.
SurfacePtr Noise(Uint32 format, int width, int height, unsigned seed)
{
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
    std::mt19937 random(seed);
    auto* bytes = static_cast<Uint8*>(surface->pixels);
    for (int i = 0; i < surface->pitch * surface->h; ++i) {
        bytes[i] = Uint8(random());
    }
    return surface;
}

// A picture like a pin's: transparent, opaque and translucent pixels, in runs and alone.
SurfacePtr Picture(Uint32 format)
{
    SurfacePtr picture = Noise(format, 47, 33, 3);
    std::mt19937 random(17);
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            Uint8 r, g, b, a;
            // The pitch is in bytes and the index in 32-bit pixels, hence the division by 4.
            Uint32& pixel = static_cast<Uint32*>(picture->pixels)[y * picture->pitch / 4 + x];
            SDL_GetRGBA(pixel, picture->format, &r, &g, &b, &a);
            // The top three rows and the columns from 41 on are fully transparent, which gives
            // long runs to skip.
            const bool border = y < 3 || x > 40;
            // Elsewhere about one pixel in five is transparent, three are opaque and one has a
            // random alpha. The noise colour stays even where alpha is 0, so a draw that let it
            // through would differ.
            a = border ? 0 : std::array<Uint8, 5>{0, 255, 255, 255, Uint8(random())}[random() % 5];
            pixel = SDL_MapRGBA(picture->format, r, g, b, a);
        }
    }
    return picture;
}

// One copy to compare. x and y place the picture's top left corner on the target and may be
// negative; color holds the tint and, in its alpha, the overall opacity.
struct SpriteCase
{
    std::string name;
    Uint32 source;
    Uint32 target;
    int x, y;
    SDL_Rect clip;
    SDL_Color color;
};

// Lets GoogleTest name a failing case instead of printing the struct's raw bytes.
void PrintTo(const SpriteCase& c, std::ostream* out)
{
    *out << c.name;
}

struct SoftwareSpriteTest : ::testing::TestWithParam<SpriteCase>
{
};

// A picture's format as SDL_image reads a PNG with alpha.
constexpr Uint32 kAbgr = SDL_PIXELFORMAT_ABGR8888;
// The whole of the 64 x 48 target, so this clip cuts off nothing that the edges would not.
constexpr SDL_Rect kAll{0, 0, 64, 48};
// White and opaque: the colour that leaves the picture as it is.
constexpr SDL_Color kPlain{255, 255, 255, 255};

// Byte for byte what SDL_BlitSurface gives the same copy with the same mods and clip (the
// software renderer's one-to-one draw of a texture), the unused byte of formats without alpha
// included.
TEST_P(SoftwareSpriteTest, BlendsAsSdlsBlitDoes)
{
    const SpriteCase& c = GetParam();
    ASSERT_TRUE(SoftwareSprite::BlendsAsSdl(c.source, c.target));
    SurfacePtr picture = Picture(c.source);
    SurfacePtr ours = Noise(c.target, 64, 48, 5);
    SurfacePtr theirs = Noise(c.target, 64, 48, 5);
    const std::optional<SoftwareSprite> sprite = SoftwareSprite::Make(*picture, *ours->format);
    ASSERT_TRUE(sprite);
    sprite->Draw(*ours, c.x, c.y, c.clip, c.color);
    // SDL takes the blend mode and the mods from the source surface and the clip from the target,
    // where Draw is given its clip and colour as arguments.
    SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(picture.get(), c.color.r, c.color.g, c.color.b);
    SDL_SetSurfaceAlphaMod(picture.get(), c.color.a);
    SDL_SetClipRect(theirs.get(), &c.clip);
    // Only the position counts; SDL_BlitSurface ignores the width and height given here.
    SDL_Rect at{c.x, c.y, 0, 0};
    ASSERT_EQ(SDL_BlitSurface(picture.get(), nullptr, theirs.get(), &at), 0) << SDL_GetError();
    int differing = 0;
    int changed = 0;
    // The background as it was before drawing. Without it, a case in which both sides drew nothing
    // would pass as equal.
    SurfacePtr before = Noise(c.target, 64, 48, 5);
    for (int i = 0; i < ours->pitch * ours->h; ++i) {
        differing += static_cast<Uint8*>(ours->pixels)[i] != static_cast<Uint8*>(theirs->pixels)[i];
        changed += static_cast<Uint8*>(ours->pixels)[i] != static_cast<Uint8*>(before->pixels)[i];
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(changed, 0);  // something was drawn
}

// The picture is 47 x 33. At 9, 7 it ends at 56, 40 and lies wholly inside; at -20, -9 only its
// last 27 columns and 24 rows show; at 40, 30 only its first 24 columns and 18 rows.
INSTANTIATE_TEST_SUITE_P(
    Copies, SoftwareSpriteTest,
    ::testing::Values(
        SpriteCase{"Inside", kAbgr, SDL_PIXELFORMAT_ARGB8888, 9, 7, kAll, kPlain},
        SpriteCase{"IntoXrgb", kAbgr, SDL_PIXELFORMAT_RGB888, 9, 7, kAll, kPlain},
        SpriteCase{"ArgbIntoAbgr", SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, 9, 7, kAll, kPlain},
        SpriteCase{"ArgbIntoXbgr", SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_BGR888, 9, 7, kAll, kPlain},
        SpriteCase{"LeftAndTopEdges", kAbgr, SDL_PIXELFORMAT_ARGB8888, -20, -9, kAll, kPlain},
        SpriteCase{"RightAndBottomEdges", kAbgr, SDL_PIXELFORMAT_ARGB8888, 40, 30, kAll, kPlain},
        SpriteCase{"Clipped", kAbgr, SDL_PIXELFORMAT_RGB888, 5, 4, {12, 10, 21, 17}, kPlain},
        SpriteCase{"AlphaModulated", kAbgr, SDL_PIXELFORMAT_ARGB8888, 9, -7, kAll, {255, 255, 255, 120}},
        SpriteCase{"Tinted", kAbgr, SDL_PIXELFORMAT_ARGB8888, 30, 7, kAll, {250, 140, 10, 255}},
        SpriteCase{"TintedAndTranslucentIntoXrgb",
                   kAbgr,
                   SDL_PIXELFORMAT_RGB888,
                   -9,
                   20,
                   {2, 3, 50, 40},
                   {250, 140, 10, 77}}),
    [](const auto& info) { return info.param.name; });

TEST(SoftwareSprite, OtherFormatsAreNotMade)
{
    SurfacePtr opaque = Noise(SDL_PIXELFORMAT_RGB888, 8, 8, 1);
    SurfacePtr screen = Noise(SDL_PIXELFORMAT_ARGB8888, 8, 8, 1);
    SurfacePtr deep = Noise(SDL_PIXELFORMAT_RGB565, 8, 8, 1);
    SurfacePtr picture = Picture(SDL_PIXELFORMAT_ABGR8888);
    EXPECT_FALSE(SoftwareSprite::Make(*opaque, *screen->format));  // no alpha to blend by
    // Here the source is fine and the 16-bit target is the reason for the refusal. The next line
    // asks about the same pair without making a sprite.
    EXPECT_FALSE(SoftwareSprite::Make(*picture, *deep->format));
    EXPECT_FALSE(SoftwareSprite::BlendsAsSdl(SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB565));
}

}  // namespace
