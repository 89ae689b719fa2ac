/*
 * Forwards each event as it arrives, fingers to the touch screen and the rest to the panel,
 * keeping no state of its own.
 */
#include "backends/sdl/ui_input.h"

#include "backends/sdl/keys.h"
#include "platform/ui/panel.h"
#include "platform/ui/touch_screen.h"

namespace backends::sdl {

void UiInput::FingerDown(int id, float x, float y)
{
    _touches.FingerDown(id, x, y);
}
void UiInput::FingerMove(int id, float x, float y)
{
    _touches.FingerMove(id, x, y);
}
void UiInput::FingerUp(int id, float x, float y)
{
    _touches.FingerUp(id, x, y);
}

void UiInput::KeyDown(int keyCode)
{
    // Keys that UiKeyCode maps to None are dropped here.
    if (ui::KeyCode code = UiKeyCode(keyCode); code != ui::KeyCode::None) {
        _panel.KeyDown(code);
    }
}

void UiInput::TextInput(std::string_view text)
{
    _panel.TextInput(text);
}

void UiInput::Scroll(float x, float y, float dx, float dy)
{
    // Only the position is converted to panel space; the deltas go through as given.
    _panel.Wheel(_panel.ScreenTopLeftToPanel({x, y}), {dx, dy});
}

}  // namespace backends::sdl
