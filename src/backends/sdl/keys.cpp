#include "backends/sdl/keys.h"

#include <SDL_keyboard.h>
#include <SDL_stdinc.h>

namespace backends::sdl {

int KeyCodeFromName(const std::string& name)
{
    if (name.empty()) {
        return SDLK_UNKNOWN;
    }
    // SDL calls the main Enter key "Return".
    if (SDL_strcasecmp(name.c_str(), "Enter") == 0) {
        return SDLK_RETURN;
    }
    return SDL_GetKeyFromName(name.c_str());
}

}  // namespace backends::sdl
