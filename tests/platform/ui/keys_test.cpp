/*
 * Looks key names up with KeyCodeFromName and compares the codes, covering mixed case, two names
 * for one key and names that must give None.
 */
#include "platform/ui/keys.h"

#include <gtest/gtest.h>

namespace {

TEST(KeysTest, NamesInAnyCaseGiveTheirKeyCodes)
{
    struct Case
    {
        const char* name;
        ui::KeyCode code;
    };
    // Z as A + 25 and 9 as Digit0 + 9 rely on the letters and the digits each being numbered
    // consecutively.
    const Case cases[] = {
        {"Return", ui::KeyCode::Return},
        {"enter", ui::KeyCode::Return},
        {"Keypad Enter", ui::KeyCode::KeypadEnter},
        {"ESCAPE", ui::KeyCode::Escape},
        {"space", ui::KeyCode::Space},
        {"Left", ui::KeyCode::LeftArrow},
        {"a", ui::KeyCode::A},
        {"Z", ui::KeyCode(static_cast<int>(ui::KeyCode::A) + 25)},
        {"9", ui::KeyCode(static_cast<int>(ui::KeyCode::Digit0) + 9)},
        {"", ui::KeyCode::None},
        {"Hyper", ui::KeyCode::None},
        {"F1", ui::KeyCode::None},
        {"Keypad", ui::KeyCode::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::KeyCodeFromName(c.name), c.code) << c.name;
    }
}

}  // namespace
