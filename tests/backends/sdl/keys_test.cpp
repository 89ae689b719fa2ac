#include "backends/sdl/keys.h"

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

TEST(KeysTest, KeyNamesAsSdlSpellsThem)
{
    EXPECT_EQ(KeyCodeFromName("Return"), SDLK_RETURN);
    EXPECT_EQ(KeyCodeFromName("enter"), SDLK_RETURN);
    EXPECT_EQ(KeyCodeFromName("Keypad Enter"), SDLK_KP_ENTER);
    EXPECT_EQ(KeyCodeFromName("space"), SDLK_SPACE);
    EXPECT_EQ(KeyCodeFromName("A"), SDLK_a);
    EXPECT_EQ(KeyCodeFromName("Left"), SDLK_LEFT);
    EXPECT_EQ(KeyCodeFromName(""), 0);
    EXPECT_EQ(KeyCodeFromName("Hyper"), 0);
}

}  // namespace
