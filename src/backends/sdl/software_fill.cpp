/*
 * Blends one colour over a rectangle in a loop that need not know which byte holds which channel.
 * The format's shifts are turned once into an added and a kept value for each byte of a pixel, and
 * the same four steps then serve every supported format. Both ways to return false come before the
 * first write.
 */
#include "backends/sdl/software_fill.h"

#include <array>
#include <cstdint>

namespace backends::sdl {
namespace {

// SDL's DRAW_MUL: a product of two channels over 255, truncated.
constexpr std::uint32_t Multiply(std::uint32_t a, std::uint32_t b)
{
    return a * b / 255;
}

// The same in 16 bits, which vectorises: x / 255 is (x + (x >> 8) + 1) >> 8 for every product
// of two channels (x <= 65025).
inline std::uint16_t Multiply16(std::uint16_t kept, std::uint8_t value)
{
    const auto x = std::uint16_t(kept * value);
    // For 127 * 100 = 12700 this is (12700 + 49 + 1) >> 8 = 49, as 12700 / 255 gives. The largest
    // sum, 65025 + 254 + 1 = 65280, still fits 16 bits.
    return std::uint16_t((x + (x >> 8) + 1) >> 8);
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
        // Nothing to draw counts as done, so the caller does not take it for an unsupported
        // format.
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
    // Without alpha both entries of the fourth byte stay 0, so the loop writes 0 there.
    if (alpha) {
        add[format.Ashift / 8] = color.a;
        kept[format.Ashift / 8] = keep;
    }
    if (SDL_MUSTLOCK(&surface) && SDL_LockSurface(&surface) != 0) {
        return false;
    }
    const auto k0 = std::uint16_t(kept[0]), k1 = std::uint16_t(kept[1]), k2 = std::uint16_t(kept[2]),
               k3 = std::uint16_t(kept[3]);
    const auto a0 = std::uint8_t(add[0]), a1 = std::uint8_t(add[1]), a2 = std::uint8_t(add[2]),
               a3 = std::uint8_t(add[3]);
    for (int y = area.y; y < area.y + area.h; ++y) {
        std::uint8_t* __restrict row = static_cast<std::uint8_t*>(surface.pixels) +
                                       std::ptrdiff_t(y) * surface.pitch + std::ptrdiff_t(area.x) * 4;
        const int bytes = area.w * 4;
        for (int i = 0; i < bytes; i += 4) {
            // The sum cannot pass 255, since the parts are at most 255 - a and a. Red 200 at alpha
            // 128 over 100: 49 kept + 100 added = 149.
            row[i] = std::uint8_t(Multiply16(k0, row[i]) + a0);
            row[i + 1] = std::uint8_t(Multiply16(k1, row[i + 1]) + a1);
            row[i + 2] = std::uint8_t(Multiply16(k2, row[i + 2]) + a2);
            row[i + 3] = std::uint8_t(Multiply16(k3, row[i + 3]) + a3);
        }
    }
    if (SDL_MUSTLOCK(&surface)) {
        SDL_UnlockSurface(&surface);
    }
    return true;
}

}  // namespace backends::sdl
