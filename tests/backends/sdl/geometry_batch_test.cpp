#include "backends/sdl/geometry_batch.h"

#include "backends/sdl/sdl_handles.h"

#include "sdl_fixture.h"

#include <array>
#include <cmath>
#include <numbers>

using namespace backends::sdl;

namespace {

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

}  // namespace
