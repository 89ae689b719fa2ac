#pragma once

#include "platform/ui/event.h"

#include <string_view>

namespace ui {

// Where a window's input and a script's input go, one call per change. Positions are screen
// pixels with the origin at the top-left of the screen; `id` is a finger's small number (0 for
// the mouse), reused once the finger is up. Main thread only.
class InputSink
{
public:
    virtual ~InputSink() = default;
    virtual void FingerDown(int id, float x, float y) = 0;
    virtual void FingerMove(int id, float x, float y) = 0;
    virtual void FingerUp(int id, float x, float y) = 0;
    virtual void KeyDown(KeyCode keyCode) = 0;
    // UTF-8 text typed, for the focused text field.
    virtual void TextInput(std::string_view text) = 0;
    // A scroll at a screen point by `dx`, `dy` pixels (positive: towards the content's end).
    virtual void Scroll(float x, float y, float dx, float dy) = 0;
};

}  // namespace ui
