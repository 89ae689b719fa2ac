#pragma once

#include <SDL_pixels.h>
#include <SDL_rect.h>
#include <SDL_surface.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace backends::sdl {

// A picture with alpha made ready once to be blended, many times, straight into the software
// renderer's pixels, with the bytes SDL_BlitSurface gives the same blended copy. SDL's blit goes
// through every pixel of the copy with its checks, a pin of 94 x 135 pixels in 15-25 us; here the
// transparent pixels of a row are skipped, the opaque ones copied a run at a time from pixels kept
// in the screen's format, and only the translucent ones blended. A copy whose colour or alpha is
// modulated (rare) blends every pixel as SDL does. For 32-bit formats with 8-bit channels (the
// pictures' with alpha; the screen's with green second and alpha or nothing fourth).
class SoftwareSprite
{
public:
    // `pixels` made ready for surfaces of `target`'s format; nothing for other formats.
    static std::optional<SoftwareSprite> Make(const SDL_Surface& pixels, const SDL_PixelFormat& target);
    // Whether a sprite of a picture in `source` format blends into `target` with the bytes SDL's
    // own blit gives, modulated or not: checked on a picture of every alpha over noise, since SDL's
    // blit differs between its versions and processors. Costs a blit of 64 K pixels.
    static bool BlendsAsSdl(Uint32 source, Uint32 target);

    // Blends the sprite with its top left at (x, y) into `target`, a surface of the format it was
    // made for, within `clip`, its colour and alpha modulated by `color` as SDL's texture mods do.
    void Draw(SDL_Surface& target, int x, int y, const SDL_Rect& clip, SDL_Color color) const;

    Uint32 format() const { return _format; }
    int width() const { return _width; }
    int height() const { return _height; }

private:
    // A stretch of a row's pixels that are all opaque, or all translucent; transparent ones lie
    // between runs.
    struct Run
    {
        std::uint16_t x;
        std::uint16_t length;
        bool opaque;
    };
    // Byte places of a pixel in the target (little end first); `a` is the unused byte in a format
    // without alpha, where the sprite keeps a pixel's alpha.
    struct Places
    {
        int r, g, b, a;
        bool alpha;
    };

    static std::optional<Places> PlacesOf(const SDL_PixelFormat& format);
    void BlendRun(std::uint8_t* to, const std::uint32_t* from, int count) const;
    void BlendModulated(std::uint8_t* to, const std::uint32_t* from, int count, SDL_Color color) const;

    int _width = 0;
    int _height = 0;
    Uint32 _format = 0;
    Places _places{};
    std::vector<std::uint32_t> _pixels;   // in the target's byte order, alpha in the fourth byte
    std::vector<Run> _runs;               // row after row
    std::vector<std::uint32_t> _rowRuns;  // where each row's runs start in _runs; one more at the end
};

}  // namespace backends::sdl
