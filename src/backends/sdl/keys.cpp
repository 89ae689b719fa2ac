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

ui::KeyCode UiKeyCode(int sdlKeyCode)
{
    // Printable keys, Backspace, Tab, Return, Escape and Delete have the same codes in both.
    if ((sdlKeyCode >= SDLK_BACKSPACE && sdlKeyCode <= SDLK_TAB) || sdlKeyCode == SDLK_RETURN ||
        sdlKeyCode == SDLK_ESCAPE || (sdlKeyCode >= SDLK_SPACE && sdlKeyCode <= SDLK_DELETE)) {
        return ui::KeyCode(sdlKeyCode);
    }
    switch (sdlKeyCode) {
        case SDLK_KP_ENTER:
            return ui::KeyCode::KeypadEnter;
        case SDLK_UP:
            return ui::KeyCode::UpArrow;
        case SDLK_DOWN:
            return ui::KeyCode::DownArrow;
        case SDLK_RIGHT:
            return ui::KeyCode::RightArrow;
        case SDLK_LEFT:
            return ui::KeyCode::LeftArrow;
        case SDLK_HOME:
            return ui::KeyCode::Home;
        case SDLK_END:
            return ui::KeyCode::End;
        default:
            return ui::KeyCode::None;
    }
}

}  // namespace backends::sdl
