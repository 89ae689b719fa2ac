/*
 * Counts the live owners, so that the first successful Init starts SDL_ttf and SDL_image and the
 * destruction of the last owner stops both.
 */
#include "backends/sdl/sdl_libraries.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

namespace backends::sdl {
namespace {

int users = 0;

}  // namespace

engine::Result<SdlLibraries> SdlLibraries::Init()
{
    if (users == 0) {
        if (TTF_Init() != 0) {
            return engine::Error{std::string("SDL_ttf did not start: ") + TTF_GetError(), ""};
        }
        constexpr int kFormats = IMG_INIT_PNG | IMG_INIT_JPG;
        if ((IMG_Init(kFormats) & kFormats) != kFormats) {
            std::string message = std::string("SDL_image has no PNG or JPEG support: ") + IMG_GetError();
            // No owner exists yet, so no destructor would stop SDL_ttf after this failure.
            TTF_Quit();
            return engine::Error{message, ""};
        }
    }
    ++users;
    SdlLibraries libraries;
    libraries._owns = true;
    return libraries;
}

SdlLibraries::~SdlLibraries()
{
    // A moved-from object has _owns false and leaves the count alone.
    if (_owns && --users == 0) {
        IMG_Quit();
        TTF_Quit();
    }
}

}  // namespace backends::sdl
