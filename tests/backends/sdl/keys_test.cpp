/*
 * Checks the mapping from SDL key codes to the UI's own, first against a table of fixed pairs and
 * then by looking up the same names through the UI and through SDL.
 */
#include "backends/sdl/keys.h"
#include "platform/ui/keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

using namespace backends::sdl;

namespace {

TEST(KeysTest, SdlKeysBecomeTheUisKeyCodes)
{
    struct Case
    {
        int sdl;
        ui::KeyCode ui;
    };
    // Z and 9 are written as offsets from A and Digit0, so the table also relies on the UI's
    // letters and digits being consecutive. F1, left Ctrl and the unknown key stand for keys with
    // no UI code, which must give None.
    const Case cases[] = {
        {SDLK_a, ui::KeyCode::A},           {SDLK_z, ui::KeyCode(int(ui::KeyCode::A) + 25)},
        {SDLK_0, ui::KeyCode::Digit0},      {SDLK_9, ui::KeyCode(int(ui::KeyCode::Digit0) + 9)},
        {SDLK_RETURN, ui::KeyCode::Return}, {SDLK_KP_ENTER, ui::KeyCode::KeypadEnter},
        {SDLK_SPACE, ui::KeyCode::Space},   {SDLK_BACKSPACE, ui::KeyCode::Backspace},
        {SDLK_TAB, ui::KeyCode::Tab},       {SDLK_ESCAPE, ui::KeyCode::Escape},
        {SDLK_DELETE, ui::KeyCode::Delete}, {SDLK_LEFT, ui::KeyCode::LeftArrow},
        {SDLK_UP, ui::KeyCode::UpArrow},    {SDLK_HOME, ui::KeyCode::Home},
        {SDLK_END, ui::KeyCode::End},       {SDLK_F1, ui::KeyCode::None},
        {SDLK_LCTRL, ui::KeyCode::None},    {SDLK_UNKNOWN, ui::KeyCode::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiKeyCode(c.sdl), c.ui) << SDL_GetKeyName(c.sdl);
    }
}

// A script names keys as SDL does, so a name means the same key in a script and in a window.
TEST(KeysTest, UiKeyNamesMeanTheKeysSdlNamesSo)
{
    // Letters appear in both cases because SDL gives "q" and "Q" the same key, and the UI's lookup
    // has to agree.
    for (const char* name : {"Return", "Keypad Enter", "Escape", "Space", "Backspace", "Tab", "Delete", "Up",
                             "Down", "Left", "Right", "Home", "End", "A", "q", "Z", "0", "7"}) {
        EXPECT_EQ(ui::KeyCodeFromName(name), UiKeyCode(SDL_GetKeyFromName(name))) << name;
    }
}

}  // namespace
