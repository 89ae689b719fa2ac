#pragma once

#include "platform/ui/event.h"

namespace backends::sdl {

// The UI's key code of an SDL key code; KeyCode::None for a key the UI has no code for.
ui::KeyCode UiKeyCode(int sdlKeyCode);

}  // namespace backends::sdl
