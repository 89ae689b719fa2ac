#include "backends/sdl/geometry_batch.h"

#include "backends/sdl/sdl_handles.h"

#include "sdl_fixture.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

using namespace backends::sdl;

namespace {

// Where a pixel's centre lies against a box of the screen with round corners: inside it, outside,
// or near a round edge, where either may be right (the software renderer moves the corners of
// triangles to whole pixels, so an arc drawn by them may stray up to a pixel and a half). The box
// covers the pixels between its edges rounded; a corner's arc is a circle about (corner + radius).
enum class Side
{
    In,
    Edge,
    Out
};
struct ScreenBox
{
    float x0, y0, x1, y1;
    Radii radii;

    Side Of(int x, int y) const
    {
        if (x < std::lround(x0) || x >= std::lround(x1) || y < std::lround(y0) || y >= std::lround(y1)) {
            return Side::Out;
        }
        const float px = float(x) + 0.5f, py = float(y) + 0.5f;
        const float r[4] = {radii.topLeft, radii.topRight, radii.bottomRight, radii.bottomLeft};
        for (int corner = 0; corner < 4; ++corner) {
            const bool left = corner == 0 || corner == 3;
            const bool top = corner < 2;
            const float cx = left ? x0 + r[corner] : x1 - r[corner];
            const float cy = top ? y0 + r[corner] : y1 - r[corner];
            if (r[corner] <= 0 || (left ? px >= cx : px <= cx) || (top ? py >= cy : py <= cy)) {
                continue;
            }
            const float d = std::hypot(px - cx, py - cy);
            return d > r[corner] + 1.5f ? Side::Out : d > r[corner] - 1.5f ? Side::Edge : Side::In;
        }
        return Side::In;
    }
};

struct GeometryBatchTest : SdlFixture
{
    std::unique_ptr<HeadlessScreen> screen;

    void SetUp() override
    {
        SdlFixture::SetUp();
        screen = std::move(HeadlessScreen::Create(200, 200).value());
        SDL_SetRenderDrawColor(screen->renderer(), 0, 0, 0, 255);
        SDL_RenderClear(screen->renderer());
    }
    std::array<int, 3> At(int x, int y)
    {
        SDL_Color c = screen->PixelAt(x, y);
        return {c.r, c.g, c.b};
    }
    // How many pixels of the screen differ from those of `other`, and by how much at most in a
    // channel.
    struct Comparison
    {
        int differing = 0;
        int largest = 0;
    };
    Comparison CompareWith(const HeadlessScreen& other) const
    {
        Comparison result;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                const SDL_Color a = screen->PixelAt(x, y);
                const SDL_Color b = other.PixelAt(x, y);
                result.differing += a.r != b.r || a.g != b.g || a.b != b.b;
                result.largest =
                    std::max({result.largest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        }
        return result;
    }
    // The pixels of the whole screen that are not as `box` would draw them, `inside` over
    // `outside` (within `slack` a channel): the first few, and how many; empty when there are none.
    std::string Differences(const ScreenBox& box, std::array<int, 3> inside, std::array<int, 3> outside,
                            int slack = 0)
    {
        auto near = [slack](const std::array<int, 3>& a, const std::array<int, 3>& b) {
            return std::abs(a[0] - b[0]) <= slack && std::abs(a[1] - b[1]) <= slack &&
                   std::abs(a[2] - b[2]) <= slack;
        };
        std::string found;
        int count = 0;
        for (int y = 0; y < screen->height(); ++y) {
            for (int x = 0; x < screen->width(); ++x) {
                const Side side = box.Of(x, y);
                const auto at = At(x, y);
                const bool right = side == Side::In    ? near(at, inside)
                                   : side == Side::Out ? near(at, outside)
                                                       : near(at, inside) || near(at, outside);
                if (!right && ++count <= 5) {
                    found += fmt::format("({}, {}) is {}; ", x, y, fmt::join(at, " "));
                }
            }
        }
        return count ? fmt::format("{}{} pixels in all", found, count) : "";
    }
};

constexpr std::array<int, 3> kBlack{0, 0, 0};
constexpr std::array<int, 3> kRed{255, 0, 0};
constexpr std::array<int, 3> kGreen{0, 255, 0};

TEST_F(GeometryBatchTest, FillsAMovedAndTurnedBox)
{
    GeometryBatch batch(screen->renderer());
    // A 60 x 20 box turned a quarter clockwise about its own origin, placed at (100, 50).
    float angle = std::numbers::pi_v<float> / 2;
    Affine turned{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 100, 50};
    batch.FillBox(turned, 60, 20, {}, {255, 0, 0, 255});
    batch.Flush();
    EXPECT_EQ(At(90, 80), kRed);     // 10 left of the origin, 30 down: inside the turned box
    EXPECT_EQ(At(110, 80), kBlack);  // right of the origin: outside
    EXPECT_EQ(At(130, 55), kBlack);  // where the box would be unturned
}

TEST_F(GeometryBatchTest, RoundedCornersLeaveTheCornerPixelsOut)
{
    GeometryBatch batch(screen->renderer());
    batch.FillBox(Affine{1, 0, 0, 1, 20, 20}, 100, 100, {30, 30, 0, 30}, {0, 255, 0, 255});
    batch.Flush();
    EXPECT_EQ(At(22, 22), kBlack);    // top-left, rounded
    EXPECT_EQ(At(117, 22), kBlack);   // top-right, rounded
    EXPECT_EQ(At(118, 118), kGreen);  // bottom-right, sharp
    EXPECT_EQ(At(70, 70), kGreen);
    EXPECT_EQ(At(35, 35), kGreen);  // inside the arc
}

TEST_F(GeometryBatchTest, StrokeDrawsOnlyTheRingOfEachSidesWidth)
{
    GeometryBatch batch(screen->renderer());
    batch.StrokeBox(Affine{1, 0, 0, 1, 20, 20}, 100, 100, {20, 20, 20, 20}, {4, 10, 4, 4}, {255, 0, 0, 255});
    batch.Flush();
    EXPECT_EQ(At(70, 70), kBlack);
    EXPECT_EQ(At(70, 21), kRed);  // top edge, 10 wide
    EXPECT_EQ(At(70, 28), kRed);
    EXPECT_EQ(At(70, 32), kBlack);
    EXPECT_EQ(At(21, 70), kRed);  // left edge, 4 wide
    EXPECT_EQ(At(26, 70), kBlack);
    EXPECT_EQ(At(21, 21), kBlack);  // outside the rounded corner
}

TEST_F(GeometryBatchTest, TextureFollowsTheUvMapAndIsTinted)
{
    SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ABGR8888));
    auto* pixels = static_cast<Uint32*>(image->pixels);
    pixels[0] = SDL_MapRGB(image->format, 255, 255, 255);
    pixels[1] = SDL_MapRGB(image->format, 0, 0, 255);
    TexturePtr texture(SDL_CreateTextureFromSurface(screen->renderer(), image.get()));
    GeometryBatch batch(screen->renderer());
    batch.Use(texture.get());
    // Only the left half of the texture (the white texel), stretched over the box, tinted red.
    UvMap uv{0, 0, 0.5f / 100, 1.0f / 50};
    batch.FillBox(Affine{1, 0, 0, 1, 50, 50}, 100, 50, {}, {255, 0, 0, 255}, &uv);
    batch.Use(nullptr);
    batch.FillBox(Affine{1, 0, 0, 1, 0, 150}, 10, 10, {}, {0, 255, 0, 255});
    batch.Flush();
    EXPECT_EQ(At(60, 60), kRed);
    EXPECT_EQ(At(140, 90), kRed);
    EXPECT_EQ(At(5, 155), kGreen);
    EXPECT_EQ(batch.drawCalls(), 2u);
}

// A picture in a box with rounded corners (a thumbnail) is drawn from its scaled copy: its
// rectangles copied one to one, its corners as triangles. It looks as the triangles SDL draws
// from the picture itself, but for the picture's smoothing along its colour edges.
TEST_F(GeometryBatchTest, ARoundedPictureIsDrawnFromItsScaledCopy)
{
    SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 60, 40, 32, SDL_PIXELFORMAT_ARGB8888));
    const SDL_Rect left{0, 0, 30, 40};
    SDL_FillRect(image.get(), nullptr, SDL_MapRGB(image->format, 0, 0, 255));
    SDL_FillRect(image.get(), &left, SDL_MapRGB(image->format, 255, 0, 0));
    auto draw = [&](HeadlessScreen& target, bool copied) {
        SDL_Renderer* renderer = target.renderer();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        TexturePtr texture(SDL_CreateTextureFromSurface(renderer, image.get()));
        GeometryBatch batch(renderer);
        batch.Use(texture.get(), true, copied);
        UvMap uv{0, 0, 1.0f / 150, 1.0f / 100};
        batch.FillBox(Affine{1, 0, 0, 1, 20.5f, 30}, 150, 100, {30, 30, 30, 30}, {255, 255, 255, 255}, &uv);
        batch.Flush();
        EXPECT_EQ(batch.scaledCopies()->size(), copied ? 1u : 0u);
    };
    auto reference = std::move(HeadlessScreen::Create(200, 200).value());
    draw(*screen, true);
    draw(*reference, false);
    EXPECT_EQ(At(22, 32), kBlack);  // outside the rounded corner
    EXPECT_EQ(At(60, 80), kRed);
    EXPECT_EQ(At(140, 80), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(At(27, 80), kRed);                                   // by the left edge, between the corners
    EXPECT_LT(CompareWith(*reference).differing, 150 * 100 / 30);  // along the colour edge and the arcs
}

// Translucent boxes blended straight into the software renderer's pixels look as SDL draws them,
// inside the clip only, over what was drawn before and under what is drawn after.
TEST_F(GeometryBatchTest, BoxesBlendedIntoTheTargetLookAsSdlDrawsThem)
{
    auto draw = [](HeadlessScreen& target, bool direct) {
        SDL_Renderer* renderer = target.renderer();
        SDL_SetRenderDrawColor(renderer, 30, 60, 90, 255);
        SDL_RenderClear(renderer);
        GeometryBatch batch(renderer);
        batch.SetTarget(direct ? target.softwareSurface() : nullptr);
        batch.FillBox(Affine{1, 0, 0, 1, 10, 10}, 120, 80, {}, {250, 250, 0, 255});
        const SDL_Rect clip{0, 0, 150, 170};
        SDL_RenderSetClipRect(renderer, &clip);
        batch.FillBox(Affine{1, 0, 0, 1, 40.4f, 30.6f}, 140, 150, {20, 0, 35, 10}, {200, 20, 240, 150});
        batch.FillBox(Affine{1, 0, 0, 1, 60, 70}, 30, 30, {}, {0, 255, 0, 255});
        batch.Flush();
        SDL_RenderSetClipRect(renderer, nullptr);
    };
    auto reference = std::move(HeadlessScreen::Create(200, 200).value());
    draw(*screen, true);
    draw(*reference, false);
    EXPECT_EQ(CompareWith(*reference).differing, 0);
    EXPECT_EQ(At(75, 85), kGreen);                              // drawn after, over it
    EXPECT_EQ(At(170, 100), (std::array<int, 3>{30, 60, 90}));  // beyond the clip
    EXPECT_NE(At(100, 100), (std::array<int, 3>{30, 60, 90}));  // blended
}

// A picture drawn scaled is copied from a copy scaled once, with the pixels SDL's own scaled draw
// gives: exactly where the picture crosses an edge of the screen (SDL scales it into a temporary
// surface first, as the copy is made), and within 2 of 255 inside the screen (there SDL scales
// and blends in one step, with its own rounding); at fractional places, cropped, tinted and
// translucent.
struct ScaledCopyCase
{
    std::string name;
    float x, y, w, h;
    UvMap uv;
    SDL_Color color;
    int tolerance = 0;
};

struct ScaledCopyTest : GeometryBatchTest, ::testing::WithParamInterface<ScaledCopyCase>
{
};

TEST_P(ScaledCopyTest, DrawsTheSamePixelsAsSdlsScaledDraw)
{
    const ScaledCopyCase& c = GetParam();
    SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 47, 67, 32, SDL_PIXELFORMAT_ARGB8888));
    std::mt19937 random(7);
    auto* pixels = static_cast<Uint32*>(image->pixels);
    for (int i = 0; i < image->w * image->h; ++i) {
        const Uint32 alpha = std::array<Uint32, 4>{0, 255, 255, Uint32(random() & 255)}[random() % 4];
        pixels[i] = (alpha << 24) | (random() & 0xffffff);
    }
    auto draw = [&](HeadlessScreen& target, bool copied) {
        SDL_Renderer* renderer = target.renderer();
        SDL_SetRenderDrawColor(renderer, 40, 90, 160, 255);
        SDL_RenderClear(renderer);
        TexturePtr texture(SDL_CreateTextureFromSurface(renderer, image.get()));
        if (copied) {
            GeometryBatch batch(renderer);
            ASSERT_NE(batch.scaledCopies(), nullptr);
            batch.Use(texture.get(), false, true);
            batch.FillBox(Affine{1, 0, 0, 1, c.x, c.y}, c.w, c.h, {}, c.color, &c.uv);
            batch.Flush();
            EXPECT_EQ(batch.scaledCopies()->size(), 1u);
            return;
        }
        // The two triangles as the batch gave them to SDL before it had copies.
        auto vertex = [&](float lx, float ly) {
            return SDL_Vertex{
                {c.x + lx, c.y + ly}, c.color, {c.uv.u0 + lx * c.uv.du, c.uv.v0 + ly * c.uv.dv}};
        };
        const SDL_Vertex vertices[4] = {vertex(0, 0), vertex(c.w, 0), vertex(c.w, c.h), vertex(0, c.h)};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        ASSERT_EQ(SDL_RenderGeometry(renderer, texture.get(), vertices, 4, indices, 6), 0) << SDL_GetError();
    };
    auto reference = std::move(HeadlessScreen::Create(200, 200).value());
    draw(*screen, true);
    draw(*reference, false);
    const Comparison compared = CompareWith(*reference);
    EXPECT_LE(compared.largest, c.tolerance) << compared.differing << " pixels differ";
    auto blank = std::move(HeadlessScreen::Create(200, 200).value());
    SDL_SetRenderDrawColor(blank->renderer(), 40, 90, 160, 255);
    SDL_RenderClear(blank->renderer());
    EXPECT_GT(CompareWith(*blank).differing, 800);  // the picture is there
}

constexpr UvMap Whole(float w, float h)
{
    return {0, 0, 1 / w, 1 / h};
}

constexpr SDL_Color kWhite{255, 255, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Pictures, ScaledCopyTest,
    ::testing::Values(
        ScaledCopyCase{"Inside", 30, 40, 94, 134, Whole(94, 134), kWhite, 2},
        ScaledCopyCase{"Fractional", 30.6f, 40.3f, 70.7f, 101.2f, Whole(70.7f, 101.2f), kWhite, 2},
        ScaledCopyCase{"Shrunk", 100, 100, 31, 44, Whole(31, 44), kWhite, 2},
        ScaledCopyCase{"Cropped", 10, 10, 150, 120, {0.2f, 0.1f, 0.6f / 150, 0.5f / 120}, kWhite, 2},
        ScaledCopyCase{"LeftEdge", -40.4f, 20, 94, 134, Whole(94, 134), kWhite},
        ScaledCopyCase{"TopEdge", 60, -70.5f, 94, 134, Whole(94, 134), kWhite},
        ScaledCopyCase{"RightEdge", 150.2f, 30, 94, 134, Whole(94, 134), kWhite},
        ScaledCopyCase{"BottomEdge", 20, 120.7f, 94, 134, Whole(94, 134), kWhite},
        ScaledCopyCase{"Corner", -30, -30, 120, 150, Whole(120, 150), kWhite},
        ScaledCopyCase{"TintedAndTranslucent", -20, 50, 94, 134, Whole(94, 134), {255, 140, 0, 150}}),
    [](const auto& info) { return info.param.name; });

// A picture with alpha drawn in a box with square corners into the software renderer's pixels is
// blended from its sprite with the bytes SDL gives it (its two triangles, one to one, or its
// scaled copy): unscaled and scaled, at fractional places, across each edge of the screen, cut by
// the clip, tinted and translucent, over what was drawn before and under what is drawn after.
struct SpriteDrawCase
{
    std::string name;
    float x, y, w, h;
    SDL_Rect clip;
    SDL_Color color;
    std::size_t sprites = 1;  // both pictures drawn from one; none for a large picture
};

void PrintTo(const SpriteDrawCase& c, std::ostream* out)
{
    *out << c.name;
}

struct SpriteDrawTest : GeometryBatchTest, ::testing::WithParamInterface<SpriteDrawCase>
{
};

TEST_P(SpriteDrawTest, BlendsAsSdlDrawsThePicture)
{
    const SpriteDrawCase& c = GetParam();
    // A pin's kind of picture: a transparent margin, opaque runs and translucent pixels.
    SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 47, 67, 32, SDL_PIXELFORMAT_ABGR8888));
    std::mt19937 random(7);
    auto* pixels = static_cast<Uint32*>(image->pixels);
    for (int i = 0; i < image->w * image->h; ++i) {
        const bool margin = i % image->w < 4 || i / image->w > 60;
        const Uint32 alpha =
            margin ? 0 : std::array<Uint32, 4>{0, 255, 255, Uint32(random() & 255)}[random() % 4];
        pixels[i] = (alpha << 24) | (random() & 0xffffff);
    }
    std::size_t sprites = 0;
    auto draw = [&](HeadlessScreen& target, bool direct) {
        SDL_Renderer* renderer = target.renderer();
        SDL_SetRenderDrawColor(renderer, 40, 90, 160, 255);
        SDL_RenderClear(renderer);
        TexturePtr texture(SDL_CreateTextureFromSurface(renderer, image.get()));
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        GeometryBatch batch(renderer);
        batch.SetTarget(direct ? target.softwareSurface() : nullptr);
        batch.FillBox(Affine{1, 0, 0, 1, 20, 30}, 90, 60, {}, {250, 250, 0, 160});
        SDL_RenderSetClipRect(renderer, &c.clip);
        batch.Use(texture.get(), false, true);
        const UvMap uv{0, 0, 1 / c.w, 1 / c.h};
        batch.FillBox(Affine{1, 0, 0, 1, c.x, c.y}, c.w, c.h, {}, c.color, &uv);
        batch.FillBox(Affine{1, 0, 0, 1, c.x + 10, c.y + 10}, c.w, c.h, {}, c.color, &uv);
        batch.Use(nullptr);
        batch.FillBox(Affine{1, 0, 0, 1, c.x + 5, c.y + 20}, 12, 12, {}, {0, 255, 0, 255});
        batch.Flush();
        SDL_RenderSetClipRect(renderer, nullptr);
        sprites = batch.scaledCopies()->sprites();
    };
    auto reference = std::move(HeadlessScreen::Create(200, 200).value());
    draw(*reference, false);
    draw(*screen, true);
    EXPECT_EQ(sprites, c.sprites);
    int differing = 0;
    const SDL_Surface& ours = *screen->softwareSurface();
    const SDL_Surface& theirs = *reference->softwareSurface();
    for (int i = 0; i < ours.pitch * ours.h; ++i) {
        differing += static_cast<const Uint8*>(ours.pixels)[i] != static_cast<const Uint8*>(theirs.pixels)[i];
    }
    EXPECT_EQ(differing, 0);
    auto blank = std::move(HeadlessScreen::Create(200, 200).value());
    SDL_SetRenderDrawColor(blank->renderer(), 40, 90, 160, 255);
    SDL_RenderClear(blank->renderer());
    EXPECT_GT(CompareWith(*blank).differing, 500);  // the pictures are there
}

constexpr SDL_Rect kWholeScreen{0, 0, 200, 200};

INSTANTIATE_TEST_SUITE_P(
    Pictures, SpriteDrawTest,
    ::testing::Values(
        SpriteDrawCase{"Unscaled", 30, 40, 47, 67, kWholeScreen, kWhite},
        SpriteDrawCase{"UnscaledAtFractions", 30.6f, 40.3f, 47, 67, kWholeScreen, kWhite},
        SpriteDrawCase{"LeftEdge", -20.4f, 40, 47, 67, kWholeScreen, kWhite},
        SpriteDrawCase{"TopEdge", 50, -30.5f, 47, 67, kWholeScreen, kWhite},
        SpriteDrawCase{"RightEdge", 170.2f, 40, 47, 67, kWholeScreen, kWhite},
        SpriteDrawCase{"BottomEdge", 60, 150.7f, 47, 67, kWholeScreen, kWhite},
        SpriteDrawCase{"Clipped", 30, 40, 47, 67, {45, 50, 30, 40}, kWhite},
        SpriteDrawCase{"Scaled", 30.6f, 40.3f, 94.2f, 134.5f, kWholeScreen, kWhite},
        SpriteDrawCase{"ShrunkAcrossTheCorner", -10, -12, 31, 44, kWholeScreen, kWhite},
        SpriteDrawCase{"Translucent", 30, 40, 47, 67, kWholeScreen, {255, 255, 255, 130}},
        SpriteDrawCase{"TintedAndTranslucentScaled", 120, 130, 70, 90, {0, 0, 180, 190}, {255, 140, 0, 150}},
        SpriteDrawCase{"TooLargeForASprite", -150.5f, -170, 600, 520, kWholeScreen, kWhite, 0}),
    [](const auto& info) { return info.param.name; });

// How a box is given to the batch, and the box it must cover on the screen.
struct BoxCase
{
    const char* what;
    Affine toScreen;
    float w, h;
    Radii radii;
    bool textured;
    ScreenBox covers;
};

// A white opaque texture, so that a textured box shows its colour.
TexturePtr WhiteTexture(SDL_Renderer* renderer)
{
    SurfacePtr white(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGB888));
    SDL_FillRect(white.get(), nullptr, SDL_MapRGB(white->format, 255, 255, 255));
    return TexturePtr(SDL_CreateTextureFromSurface(renderer, white.get()));
}

// A box without rounding covers exactly the pixels between its edges, corner pixels included,
// however it reaches the screen: a plain colour, a texture, mirrored, turned, scaled, or with radii
// too small to show; one with round corners leaves out only what lies outside its arcs.
TEST_F(GeometryBatchTest, BoxesCoverExactlyTheirPixelsWithSharpCornersWhole)
{
    const Affine at{1, 0, 0, 1, 10, 20};
    const BoxCase cases[] = {
        {"upright", at, 30, 40, {}, false, {10, 20, 40, 60, {}}},
        {"upright at fractions of a pixel",
         {1, 0, 0, 1, 10.3f, 20.7f},
         30.5f,
         40.25f,
         {},
         false,
         {10.3f, 20.7f, 40.8f, 60.95f, {}}},
        {"upright at half pixels",
         {1, 0, 0, 1, 10.5f, 20.5f},
         30,
         40,
         {},
         false,
         {10.5f, 20.5f, 40.5f, 60.5f, {}}},
        {"radii too small to show", at, 30, 40, {0.3f, 0.3f, 0.3f, 0.3f}, false, {10, 20, 40, 60, {}}},
        {"scaled", {2, 0, 0, 2, 10, 20}, 15, 20, {}, false, {10, 20, 40, 60, {}}},
        {"textured", at, 30, 40, {}, true, {10, 20, 40, 60, {}}},
        {"textured, radii too small to show", at, 30, 40, {0.2f, 0, 0.2f, 0}, true, {10, 20, 40, 60, {}}},
        {"mirrored", {-1, 0, 0, 1, 40, 20}, 30, 40, {}, false, {10, 20, 40, 60, {}}},
        {"turned a quarter", {0, 1, -1, 0, 50, 20}, 30, 40, {}, false, {10, 20, 50, 50, {}}},
        {"round corners",
         {1, 0, 0, 1, 20, 20},
         100,
         100,
         {30, 0, 10, 0},
         false,
         {20, 20, 120, 120, {30, 0, 10, 0}}},
        {"round corners, textured",
         {1, 0, 0, 1, 20, 20},
         100,
         100,
         {30, 0, 10, 0},
         true,
         {20, 20, 120, 120, {30, 0, 10, 0}}},
        {"round corners, scaled",
         {2, 0, 0, 2, 20, 20},
         50,
         50,
         {0, 15, 0, 5},
         false,
         {20, 20, 120, 120, {0, 30, 0, 10}}},
        {"diagonal round corners together longer than the box is high",
         {1, 0, 0, 1, 20, 20},
         150,
         60,
         {50, 0, 50, 0},
         false,
         {20, 20, 170, 80, {50, 0, 50, 0}}},
        {"round corners at fractions of a pixel",
         {1, 0, 0, 1, 10.3f, 20.7f},
         100.5f,
         90.25f,
         {12, 5, 20, 8},
         false,
         {10.3f, 20.7f, 110.8f, 110.95f, {12, 5, 20, 8}}},
        {"round corners at half pixels",
         {1, 0, 0, 1, 10.5f, 20.5f},
         100,
         90,
         {12, 12, 12, 12},
         false,
         {10.5f, 20.5f, 110.5f, 110.5f, {12, 12, 12, 12}}},
        {"round corners whose radii round apart",
         {1, 0, 0, 1, 10.4f, 20.6f},
         100.2f,
         90.8f,
         {12.2f, 11.8f, 12.2f, 11.8f},
         false,
         {10.4f, 20.6f, 110.6f, 111.4f, {12.2f, 11.8f, 12.2f, 11.8f}}},
        {"round corners, scaled, at fractions of a pixel",
         {1.5f, 0, 0, 1.5f, 10.3f, 20.7f},
         60.3f,
         50.1f,
         {8, 0, 8, 3},
         false,
         {10.3f, 20.7f, 100.75f, 95.85f, {12, 0, 12, 4.5f}}},
    };
    const TexturePtr white = WhiteTexture(screen->renderer());
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_SetRenderDrawColor(screen->renderer(), 0, 0, 0, 255);
        SDL_RenderClear(screen->renderer());
        GeometryBatch batch(screen->renderer());
        const UvMap uv{0, 0, 1 / c.w, 1 / c.h};
        batch.Use(c.textured ? white.get() : nullptr, true);
        batch.FillBox(c.toScreen, c.w, c.h, c.radii, {0, 255, 0, 255}, c.textured ? &uv : nullptr);
        batch.Flush();
        EXPECT_EQ(Differences(c.covers, kGreen, kBlack), "");
    }
}

// A translucent upright box blends its colour once into every pixel it covers, sharp or round: no
// row or column of its bounds is missing, none is blended twice where its parts meet, and nothing
// beside it changes; at whole pixels and at fractions of one, where the corners' triangles (moved
// to whole pixels by the software renderer) must meet the rectangles (whose edges are rounded).
TEST_F(GeometryBatchTest, ATranslucentBoxBlendsOnceIntoEveryPixelOfItsBounds)
{
    const BoxCase cases[] = {
        {"sharp", {1, 0, 0, 1, 10, 20}, 100, 60, {}, false, {10, 20, 110, 80, {}}},
        {"sharp at fractions of a pixel",
         {1, 0, 0, 1, 10.3f, 20.7f},
         100.5f,
         60.25f,
         {},
         false,
         {10.3f, 20.7f, 110.8f, 80.95f, {}}},
        {"sharp at half pixels",
         {1, 0, 0, 1, 10.5f, 20.5f},
         100,
         60,
         {},
         false,
         {10.5f, 20.5f, 110.5f, 80.5f, {}}},
        {"round",
         {1, 0, 0, 1, 10, 20},
         100,
         60,
         {12, 12, 12, 12},
         false,
         {10, 20, 110, 80, {12, 12, 12, 12}}},
        {"round corners of four sizes",
         {1, 0, 0, 1, 10, 20},
         100,
         60,
         {12, 0, 5, 20},
         false,
         {10, 20, 110, 80, {12, 0, 5, 20}}},
        {"round, scaled",
         {1.5f, 0, 0, 1.5f, 10, 20},
         60,
         40,
         {8, 8, 0, 8},
         false,
         {10, 20, 100, 80, {12, 12, 0, 12}}},
        {"round, at the screen's corner",
         {1, 0, 0, 1, 0, 0},
         100,
         60,
         {12, 12, 12, 12},
         false,
         {0, 0, 100, 60, {12, 12, 12, 12}}},
        {"round at fractions of a pixel",
         {1, 0, 0, 1, 10.3f, 20.7f},
         100.5f,
         60.25f,
         {12, 12, 12, 12},
         false,
         {10.3f, 20.7f, 110.8f, 80.95f, {12, 12, 12, 12}}},
        {"round corners of four sizes at half pixels",
         {1, 0, 0, 1, 10.5f, 20.5f},
         100,
         60,
         {12, 0, 5, 20},
         false,
         {10.5f, 20.5f, 110.5f, 80.5f, {12, 0, 5, 20}}},
        {"round, radii rounding apart",
         {1, 0, 0, 1, 10.4f, 20.6f},
         100.2f,
         60.8f,
         {12.2f, 11.8f, 12.2f, 11.8f},
         false,
         {10.4f, 20.6f, 110.6f, 81.4f, {12.2f, 11.8f, 12.2f, 11.8f}}},
        {"round, scaled, at fractions of a pixel",
         {1.5f, 0, 0, 1.5f, 10.3f, 20.7f},
         60.3f,
         40.1f,
         {8, 8, 0, 3},
         false,
         {10.3f, 20.7f, 100.75f, 80.85f, {12, 12, 0, 4.5f}}},
        {"round corners of four sizes, the diagonal ones together longer than the box is high",
         {1, 0, 0, 1, 10.3f, 20.7f},
         150.4f,
         50.5f,
         {40, 6, 30, 10},
         false,
         {10.3f, 20.7f, 160.7f, 71.2f, {40, 6, 30, 10}}},
        {"a pill",
         {1, 0, 0, 1, 10.3f, 20.7f},
         100.3f,
         40.1f,
         {999, 999, 999, 999},
         false,
         {10.3f, 20.7f, 110.6f, 60.8f, {20.05f, 20.05f, 20.05f, 20.05f}}},
    };
    constexpr std::array<int, 3> kBlue{0, 0, 255};
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_SetRenderDrawColor(screen->renderer(), 0, 0, 255, 255);
        SDL_RenderClear(screen->renderer());
        GeometryBatch batch(screen->renderer());
        // An opaque shape off the screen gathered first, as a frame's earlier boxes are: drawing it
        // must not leave the box's corners drawn opaque.
        batch.FillBox(Affine{0, 1, -1, 0, -50, -50}, 10, 10, {}, {0, 255, 0, 255});
        batch.FillBox(c.toScreen, c.w, c.h, c.radii, {255, 0, 0, 128}, nullptr);
        batch.Flush();
        // Half red over blue; the rectangles and the corners' triangles round it apart by one.
        EXPECT_EQ(Differences(c.covers, {128, 0, 127}, kBlue, 1), "");
    }
}

}  // namespace
