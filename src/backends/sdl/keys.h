#pragma once

#include "platform/ui/event.h"

#include <string>

namespace backends::sdl {

// The SDL key code of a key name as SDL spells it ("Return" or "Enter", "Escape", "Space",
// "Backspace", "Tab", "Up", "A", "Keypad Enter", ...; any case), or 0 when there is no such key.
int KeyCodeFromName(const std::string& name);

// The UI's key code of an SDL key code; KeyCode::None for a key the UI has no code for.
ui::KeyCode UiKeyCode(int sdlKeyCode);

}  // namespace backends::sdl
