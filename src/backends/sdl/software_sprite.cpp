#include "backends/sdl/software_sprite.h"

#include "backends/sdl/sdl_handles.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace backends::sdl {
namespace {

bool ByteChannel(Uint32 mask, Uint8 shift)
{
    return shift % 8 == 0 && mask == Uint32(0xff) << shift;
}

// How many rows ahead of the one drawn a sprite's pixels on the screen are fetched.
constexpr int kAhead = 4;

// SDL's integer division of a channel product by 255, truncated.
constexpr int Over255(int x)
{
    return x / 255;
}

SurfacePtr Noise(Uint32 format, int width, int height, unsigned seed)
{
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
    if (surface) {
        std::minstd_rand random(seed);
        auto* bytes = static_cast<Uint8*>(surface->pixels);
        for (int i = 0; i < surface->pitch * surface->h; ++i) {
            bytes[i] = Uint8(random() >> 8);
        }
    }
    return surface;
}

bool SamePixels(const SDL_Surface& a, const SDL_Surface& b)
{
    for (int y = 0; y < a.h; ++y) {
        if (std::memcmp(static_cast<const Uint8*>(a.pixels) + std::ptrdiff_t(y) * a.pitch,
                        static_cast<const Uint8*>(b.pixels) + std::ptrdiff_t(y) * b.pitch,
                        std::size_t(a.w) * 4) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The byte places of a 32-bit format with 8-bit channels, or nothing.
std::optional<SoftwareSprite::Places> SoftwareSprite::PlacesOf(const SDL_PixelFormat& format)
{
    if (format.BytesPerPixel != 4 || !ByteChannel(format.Rmask, format.Rshift) ||
        !ByteChannel(format.Gmask, format.Gshift) || !ByteChannel(format.Bmask, format.Bshift)) {
        return std::nullopt;
    }
    const bool alpha = format.Amask != 0;
    if (alpha && !ByteChannel(format.Amask, format.Ashift)) {
        return std::nullopt;
    }
    const int r = format.Rshift / 8, g = format.Gshift / 8, b = format.Bshift / 8;
    return Places{r, g, b, alpha ? format.Ashift / 8 : 6 - r - g - b, alpha};
}

std::optional<SoftwareSprite> SoftwareSprite::Make(const SDL_Surface& pixels, const SDL_PixelFormat& target)
{
    const std::optional<Places> from = PlacesOf(*pixels.format);
    const std::optional<Places> to = PlacesOf(target);
    // The target's green in the second byte and its alpha (or unused byte) in the fourth, as SDL's
    // packed blend takes them.
    if (!from || !from->alpha || !to || to->g != 1 || to->a != 3 || pixels.w <= 0 || pixels.h <= 0 ||
        pixels.w > 0xffff || SDL_MUSTLOCK(&pixels)) {
        return std::nullopt;
    }
    SoftwareSprite sprite;
    sprite._width = pixels.w;
    sprite._height = pixels.h;
    sprite._format = target.format;
    sprite._places = *to;
    sprite._pixels.resize(std::size_t(pixels.w) * std::size_t(pixels.h));
    sprite._rowRuns.reserve(std::size_t(pixels.h) + 1);
    for (int y = 0; y < pixels.h; ++y) {
        sprite._rowRuns.push_back(std::uint32_t(sprite._runs.size()));
        const auto* row = static_cast<const std::uint8_t*>(pixels.pixels) + std::ptrdiff_t(y) * pixels.pitch;
        bool inRun = false;
        for (int x = 0; x < pixels.w; ++x) {
            const std::uint8_t* p = row + std::ptrdiff_t(x) * 4;
            const std::uint8_t alpha = p[from->a];
            std::uint8_t out[4];
            out[to->r] = p[from->r];
            out[to->g] = p[from->g];
            out[to->b] = p[from->b];
            out[to->a] = alpha;  // an opaque pixel as SDL draws it, in a format without alpha too
            std::memcpy(&sprite._pixels[std::size_t(y) * std::size_t(pixels.w) + std::size_t(x)], out, 4);
            if (alpha == 0) {
                inRun = false;
                continue;
            }
            const bool opaque = alpha == 255;
            if (inRun && sprite._runs.back().opaque == opaque) {
                ++sprite._runs.back().length;
            } else {
                sprite._runs.push_back({std::uint16_t(x), 1, opaque});
                inRun = true;
            }
        }
    }
    sprite._rowRuns.push_back(std::uint32_t(sprite._runs.size()));
    return sprite;
}

// SDL_BlitSurface of a translucent copy without modulation, into the format with red and blue
// swapped (a picture's ABGR into the screen's ARGB): red and blue packed in one word, each channel
// d + (s - d) a >> 8 with the borrows of that word, alpha a + d (255 - a) >> 8, in the unused byte
// of a format without alpha too.
void SoftwareSprite::BlendRun(std::uint8_t* to, const std::uint32_t* from, int count) const
{
    for (int i = 0; i < count; ++i, to += 4) {
        const std::uint32_t s = from[i];
        std::uint32_t d;
        std::memcpy(&d, to, 4);
        const std::uint32_t alpha = s >> 24;
        const std::uint32_t s1 = s & 0xff00ff;
        std::uint32_t d1 = d & 0xff00ff;
        d1 = (d1 + ((s1 - d1) * alpha >> 8)) & 0xff00ff;
        const std::uint32_t s2 = s & 0xff00;
        std::uint32_t d2 = d & 0xff00;
        d2 = (d2 + ((s2 - d2) * alpha >> 8)) & 0xff00;
        const std::uint32_t dalpha = alpha + ((d >> 24) * (alpha ^ 0xff) >> 8);
        d = d1 | d2 | (dalpha << 24);
        std::memcpy(to, &d, 4);
    }
}

// SDL's blit of a modulated copy: the colour times the mods, premultiplied by its alpha, then
// c' = s + (255 - a) c / 255 for every channel and the alpha; 0 in the unused byte of a format
// without alpha.
void SoftwareSprite::BlendModulated(std::uint8_t* to, const std::uint32_t* from, int count,
                                    SDL_Color color) const
{
    const Places& at = _places;
    for (int i = 0; i < count; ++i, to += 4) {
        std::uint8_t s[4];
        std::memcpy(s, from + i, 4);
        const int a = Over255(s[at.a] * color.a);
        int r = Over255(s[at.r] * color.r);
        int g = Over255(s[at.g] * color.g);
        int b = Over255(s[at.b] * color.b);
        if (a < 255) {
            r = Over255(r * a);
            g = Over255(g * a);
            b = Over255(b * a);
        }
        to[at.r] = std::uint8_t(r + Over255((255 - a) * to[at.r]));
        to[at.g] = std::uint8_t(g + Over255((255 - a) * to[at.g]));
        to[at.b] = std::uint8_t(b + Over255((255 - a) * to[at.b]));
        to[at.a] = at.alpha ? std::uint8_t(a + Over255((255 - a) * to[at.a])) : 0;
    }
}

void SoftwareSprite::Draw(SDL_Surface& target, int x, int y, const SDL_Rect& clip, SDL_Color color) const
{
    const SDL_Rect whole{0, 0, target.w, target.h};
    const SDL_Rect placed{x, y, _width, _height};
    SDL_Rect bounds;
    SDL_Rect area;
    if (target.format->format != _format || !SDL_IntersectRect(&clip, &whole, &bounds) ||
        !SDL_IntersectRect(&placed, &bounds, &area)) {
        return;
    }
    if (SDL_MUSTLOCK(&target) && SDL_LockSurface(&target) != 0) {
        return;
    }
    const bool modulated = color.r != 255 || color.g != 255 || color.b != 255 || color.a != 255;
    // Columns of the sprite shown.
    const int left = area.x - x;
    const int right = left + area.w;
    for (int row = area.y - y; row < area.y - y + area.h; ++row) {
        // The target's pixel under the sprite's column `left`.
        std::uint8_t* line = static_cast<std::uint8_t*>(target.pixels) +
                             std::ptrdiff_t(row + y) * target.pitch + std::ptrdiff_t(area.x) * 4;
        const std::uint32_t* source = _pixels.data() + std::ptrdiff_t(row) * _width;
        // The screen is far larger than the caches and a sprite's rows lie a pitch apart, too far
        // for the processor to foresee: what a row a few ahead will draw is asked for.
        if (const int ahead = row + kAhead; ahead < area.y - y + area.h && !modulated) {
            const std::uint32_t first = _rowRuns[std::size_t(ahead)];
            const std::uint32_t end = _rowRuns[std::size_t(ahead) + 1];
            if (first < end) {
                const int from = std::max(int(_runs[first].x), left);
                const int to = std::min(int(_runs[end - 1].x) + int(_runs[end - 1].length), right);
                const std::uint8_t* pixels = line + std::ptrdiff_t(kAhead) * target.pitch;
                for (int offset = (from - left) * 4; offset < (to - left) * 4; offset += 64) {
                    __builtin_prefetch(pixels + offset, 1);
                }
            }
        }
        auto into = [&](int column) { return line + std::ptrdiff_t(column - left) * 4; };
        // Transparent pixels leave a modulated blit's colour as it is, but it writes every pixel:
        // in a format without alpha, 0 into the unused byte.
        auto passOver = [&](int from, int to) {
            if (modulated && !_places.alpha) {
                for (int column = from; column < to; ++column) {
                    into(column)[_places.a] = 0;
                }
            }
        };
        int done = left;
        for (std::uint32_t i = _rowRuns[std::size_t(row)]; i < _rowRuns[std::size_t(row) + 1]; ++i) {
            const Run& run = _runs[i];
            const int from = std::max(int(run.x), left);
            const int to = std::min(int(run.x) + int(run.length), right);
            if (from >= to) {
                continue;
            }
            passOver(done, from);
            if (modulated) {
                BlendModulated(into(from), source + from, to - from, color);
            } else if (run.opaque) {
                std::memcpy(into(from), source + from, std::size_t(to - from) * 4);
            } else {
                BlendRun(into(from), source + from, to - from);
            }
            done = to;
        }
        passOver(done, right);
    }
    if (SDL_MUSTLOCK(&target)) {
        SDL_UnlockSurface(&target);
    }
}

bool SoftwareSprite::BlendsAsSdl(Uint32 source, Uint32 target)
{
    // Every alpha along a row, random colours, over noise.
    constexpr int kWidth = 256;
    constexpr int kHeight = 64;
    SurfacePtr picture = Noise(source, kWidth, kHeight, 5);
    SurfacePtr ours = Noise(target, kWidth, kHeight, 9);
    SurfacePtr theirs = Noise(target, kWidth, kHeight, 9);
    if (!picture || !ours || !theirs) {
        return false;
    }
    const std::optional<Places> layout = PlacesOf(*picture->format);
    if (!layout || !layout->alpha) {
        return false;
    }
    for (int y = 0; y < kHeight; ++y) {
        auto* row = static_cast<std::uint8_t*>(picture->pixels) + std::ptrdiff_t(y) * picture->pitch;
        for (int x = 0; x < kWidth; ++x) {
            row[x * 4 + layout->a] = std::uint8_t(x);
        }
    }
    const std::optional<SoftwareSprite> sprite = Make(*picture, *ours->format);
    if (!sprite) {
        return false;
    }
    SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);
    const SDL_Rect whole{0, 0, kWidth, kHeight};
    for (const SDL_Color color : {SDL_Color{255, 255, 255, 255}, SDL_Color{255, 255, 255, 170},
                                  SDL_Color{200, 120, 30, 255}, SDL_Color{200, 120, 30, 170}}) {
        sprite->Draw(*ours, 0, 0, whole, color);
        SDL_SetSurfaceColorMod(picture.get(), color.r, color.g, color.b);
        SDL_SetSurfaceAlphaMod(picture.get(), color.a);
        SDL_Rect at = whole;
        if (SDL_BlitSurface(picture.get(), nullptr, theirs.get(), &at) != 0 || !SamePixels(*ours, *theirs)) {
            return false;
        }
    }
    return true;
}

}  // namespace backends::sdl
