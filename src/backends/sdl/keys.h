#pragma once

#include <string>

namespace backends::sdl {

// The SDL key code of a key name as SDL spells it ("Return" or "Enter", "Escape", "Space",
// "Backspace", "Tab", "Up", "A", "Keypad Enter", ...; any case), or 0 when there is no such key.
int KeyCodeFromName(const std::string& name);

}  // namespace backends::sdl
