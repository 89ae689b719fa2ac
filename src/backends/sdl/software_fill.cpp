#include "backends/sdl/software_fill.h"

#include <array>
#include <cstdint>

namespace backends::sdl {
namespace {

// SDL's DRAW_MUL: a product of two channels, truncated.
constexpr std::uint32_t Multiply(std::uint32_t a, std::uint32_t b)
{
    return a * b / 255;
}

}  // namespace

bool BlendFill(SDL_Surface& surface, const SDL_Rect& rect, SDL_Color color)
{
    const SDL_PixelFormat& format = *surface.format;
    const Uint32 kind = format.format;
    const bool alpha = kind == SDL_PIXELFORMAT_ARGB8888 || kind == SDL_PIXELFORMAT_ABGR8888;
    if (!alpha && kind != SDL_PIXELFORMAT_RGB888 && kind != SDL_PIXELFORMAT_BGR888) {
        return false;
    }
    const SDL_Rect whole{0, 0, surface.w, surface.h};
    SDL_Rect area;
    if (!SDL_IntersectRect(&rect, &whole, &area)) {
        return true;
    }
    // Per byte of a pixel (little end first): what is added and what the old value is kept by.
    const std::uint32_t keep = 255 - color.a;
    std::array<std::uint32_t, 4> add{};
    std::array<std::uint32_t, 4> kept{};
    add[format.Rshift / 8] = Multiply(color.r, color.a);
    add[format.Gshift / 8] = Multiply(color.g, color.a);
    add[format.Bshift / 8] = Multiply(color.b, color.a);
    kept[format.Rshift / 8] = kept[format.Gshift / 8] = kept[format.Bshift / 8] = keep;
    if (alpha) {
        add[format.Ashift / 8] = color.a;
        kept[format.Ashift / 8] = keep;
    }
    if (SDL_MUSTLOCK(&surface) && SDL_LockSurface(&surface) != 0) {
        return false;
    }
    for (int y = area.y; y < area.y + area.h; ++y) {
        auto* row = static_cast<std::uint8_t*>(surface.pixels) + std::ptrdiff_t(y) * surface.pitch +
                    std::ptrdiff_t(area.x) * 4;
        for (int x = 0; x < area.w; ++x) {
            std::uint8_t* pixel = row + std::ptrdiff_t(x) * 4;
            pixel[0] = std::uint8_t(Multiply(kept[0], pixel[0]) + add[0]);
            pixel[1] = std::uint8_t(Multiply(kept[1], pixel[1]) + add[1]);
            pixel[2] = std::uint8_t(Multiply(kept[2], pixel[2]) + add[2]);
            pixel[3] = std::uint8_t(Multiply(kept[3], pixel[3]) + add[3]);
        }
    }
    if (SDL_MUSTLOCK(&surface)) {
        SDL_UnlockSurface(&surface);
    }
    return true;
}

}  // namespace backends::sdl
