/*
 * Replaces two SDL texture calls at link time. Calls to them arrive at the __wrap_ functions,
 * which set an SDL error and fail while their flag is true, and otherwise pass on to SDL through
 * __real_. The flags stay set until a test clears them.
 */
#include "failing_textures.h"

#include <SDL.h>

namespace failing_textures {

bool locks = false;
bool creation = false;

}  // namespace failing_textures

extern "C" {
int __real_SDL_LockTexture(SDL_Texture*, const SDL_Rect*, void**, int*);
SDL_Texture* __real_SDL_CreateTexture(SDL_Renderer*, Uint32, int, int, int);

int __wrap_SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch)
{
    if (failing_textures::locks) {
        return SDL_SetError("Out of memory (a test)");
    }
    return __real_SDL_LockTexture(texture, rect, pixels, pitch);
}

SDL_Texture* __wrap_SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h)
{
    if (failing_textures::creation) {
        SDL_SetError("Out of memory (a test)");
        return nullptr;
    }
    return __real_SDL_CreateTexture(renderer, format, access, w, h);
}
}
