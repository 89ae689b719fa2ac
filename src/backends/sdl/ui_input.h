#pragma once

#include "backends/sdl/input_sink.h"

namespace ui {
class Panel;
class TouchScreen;
}  // namespace ui

namespace backends::sdl {

// Input into the UI: fingers to the touch screen (which turns them into the frame's touches and
// the panel's pointer events), keys, text and scrolling to the panel. The touch screen and the
// panel must outlive it.
class UiInput : public InputSink
{
public:
    UiInput(ui::TouchScreen& touches, ui::Panel& panel) : _touches(touches), _panel(panel) {}

    void FingerDown(int id, float x, float y) override;
    void FingerMove(int id, float x, float y) override;
    void FingerUp(int id, float x, float y) override;
    void KeyDown(int keyCode) override;
    void TextInput(std::string_view text) override;
    void Scroll(float x, float y, float dx, float dy) override;

private:
    ui::TouchScreen& _touches;
    ui::Panel& _panel;
};

}  // namespace backends::sdl
