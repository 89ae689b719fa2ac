/*
 * Checks a hand-written blended rectangle fill against SDL's own software renderer. Each case
 * fills two equal surfaces of noise, one with each, and compares them byte by byte, so even a
 * rounding difference of one fails. A format the fill does not handle must be refused with its
 * pixels unchanged.
 */
#include "backends/sdl/software_fill.h"

#include "backends/sdl/sdl_handles.h"

#include <SDL_render.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace backends::sdl;

namespace {

struct FillCase
{
    std::string name;
    Uint32 format;
    SDL_Color color;
};

struct SoftwareFillTest : ::testing::TestWithParam<FillCase>
{
};

// The seed is fixed, so two calls with the same format give identical surfaces. Noise puts many
// different values under the blend, where a flat background would test only one.
SurfacePtr Noise(Uint32 format)
{
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, format));
    std::mt19937 random(11);
    auto* bytes = static_cast<Uint8*>(surface->pixels);
    for (int i = 0; i < surface->pitch * surface->h; ++i) {
        bytes[i] = Uint8(random());
    }
    return surface;
}

// Byte for byte what SDL's software renderer gives the same blended fill, a rectangle that
// crosses the surface's edges included.
TEST_P(SoftwareFillTest, BlendsAsSdlsSoftwareRendererDoes)
{
    const FillCase& c = GetParam();
    SurfacePtr ours = Noise(c.format);
    SurfacePtr theirs = Noise(c.format);
    // Spans x from -5 to 24 and y from 3 to 42 on a surface of 37 x 23, so the left and bottom
    // edges cut it to 25 x 20 pixels.
    const SDL_Rect rect{-5, 3, 30, 40};
    ASSERT_TRUE(BlendFill(*ours, rect, c.color));
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(theirs.get());
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
    SDL_RenderFillRect(renderer, &rect);
    // SDL may queue draw commands; this makes sure the fill has reached the surface before it is
    // compared.
    SDL_RenderFlush(renderer);
    SDL_DestroyRenderer(renderer);
    int differing = 0;
    for (int y = 0; y < ours->h; ++y) {
        const auto* a = static_cast<const Uint8*>(ours->pixels) + y * ours->pitch;
        const auto* b = static_cast<const Uint8*>(theirs->pixels) + y * theirs->pitch;
        // Rows are found by pitch but only width * 4 bytes are compared, which leaves any padding
        // out. The unused byte of formats without alpha is included.
        for (int x = 0; x < ours->w * 4; ++x) {
            differing += a[x] != b[x];
        }
    }
    EXPECT_EQ(differing, 0);
}

// The alphas include 1 and 254, next to the ends of the range, where a rounding shortcut is most
// likely to differ.
INSTANTIATE_TEST_SUITE_P(
    Formats, SoftwareFillTest,
    ::testing::Values(FillCase{"Argb", SDL_PIXELFORMAT_ARGB8888, {10, 200, 90, 217}},
                      FillCase{"ArgbFaint", SDL_PIXELFORMAT_ARGB8888, {255, 255, 255, 1}},
                      FillCase{"ArgbNearlyOpaque", SDL_PIXELFORMAT_ARGB8888, {0, 0, 0, 254}},
                      FillCase{"Abgr", SDL_PIXELFORMAT_ABGR8888, {120, 30, 250, 128}},
                      FillCase{"Xrgb", SDL_PIXELFORMAT_RGB888, {10, 200, 90, 217}},
                      FillCase{"Xbgr", SDL_PIXELFORMAT_BGR888, {250, 5, 60, 64}}),
    [](const auto& info) { return info.param.name; });

TEST(SoftwareFill, AnotherFormatIsLeftAlone)
{
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 16, SDL_PIXELFORMAT_RGB565));
    // A known pattern, so that a single byte written before the refusal would show.
    std::memset(surface->pixels, 0x5a, size_t(surface->pitch * surface->h));
    EXPECT_FALSE(BlendFill(*surface, {0, 0, 8, 8}, {255, 0, 0, 128}));
    const auto* bytes = static_cast<const Uint8*>(surface->pixels);
    EXPECT_EQ(std::vector<Uint8>(bytes, bytes + surface->pitch * surface->h),
              std::vector<Uint8>(size_t(surface->pitch * surface->h), 0x5a));
}

}  // namespace
