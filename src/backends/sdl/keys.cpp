/*
 * Maps SDL key codes to the UI's, casting those that both number alike and looking up the few
 * others by name.
 */
#include "backends/sdl/keys.h"

#include <SDL_keyboard.h>

namespace backends::sdl {

ui::KeyCode UiKeyCode(int sdlKeyCode)
{
    // Printable keys, Backspace, Tab, Return, Escape and Delete have the same codes in both.
    if ((sdlKeyCode >= SDLK_BACKSPACE && sdlKeyCode <= SDLK_TAB) || sdlKeyCode == SDLK_RETURN ||
        sdlKeyCode == SDLK_ESCAPE || (sdlKeyCode >= SDLK_SPACE && sdlKeyCode <= SDLK_DELETE)) {
        return ui::KeyCode(sdlKeyCode);
    }
    // SDL numbers these keys from their scancodes, outside the character range, so each needs its
    // own case. Any other key gives None, for which InputTranslator sends no KeyDown.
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
