#pragma once

#include "platform/ui/event.h"

#include <string_view>

namespace ui {

// The key code of a key name, in any case: "Return" (or "Enter"), "Keypad Enter", "Escape",
// "Space", "Backspace", "Tab", "Delete", "Up", "Down", "Left", "Right", "Home", "End", a letter
// "A" to "Z" or a digit "0" to "9". KeyCode::None for any other name.
KeyCode KeyCodeFromName(std::string_view name);

}  // namespace ui
