#pragma once

#include <SDL_pixels.h>
#include <SDL_rect.h>
#include <SDL_surface.h>

namespace backends::sdl {

// Blends `color` over `rect` (clipped to the surface) of a 32-bit surface with 8-bit channels
// (ARGB, ABGR, or either without alpha), with the pixels SDL's software renderer gives a blended
// fill: the colour premultiplied by its alpha, then each channel c' = c (255 - a) / 255 + colour,
// alpha a' = a + a_old (255 - a) / 255, no alpha written in a format without one. SDL blends one
// pixel at a time through its generic pixel macros (5 ns a pixel: 11 ms for a 1080 x 1920
// screen); this is a loop over bytes the compiler vectorises. False, drawing nothing, for any
// other format.
bool BlendFill(SDL_Surface& surface, const SDL_Rect& rect, SDL_Color color);

}  // namespace backends::sdl
