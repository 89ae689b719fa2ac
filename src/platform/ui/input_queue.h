#pragma once

#include "platform/devices/touch_input.h"
#include "platform/engine/player.h"
#include "platform/ui/input_sink.h"
#include "platform/ui/panel.h"

#include <string>
#include <vector>

namespace ui {

// The one place where input reaches the app: fingers become both the frame's touches (screen
// pixels, origin at the bottom-left) and the panel's pointer events (panel pixels, pointer id =
// finger id); keys, text and scrolling go to the panel.
//
// Callers (the window's input, scripts, tests) report input between frames in screen pixels
// with the origin at the top-left. At the start of the next frame (the player's input phase)
// the changes are applied in the order they came, inside the frame: a handler may load a scene
// or change the tree as a component's Update may. A finger that went down or up in a frame shows
// as Began or Ended for that frame; a later down or up of the same finger waits for the next
// frame, and so does everything reported after it, so no frame misses a phase. An ended finger
// is gone in the frame after. The touches stay the same for the whole frame.
//
// Provides itself as the player's devices::TouchInput. Lives as long as the player (which keeps
// its hook); the panel must outlive it. Main thread only.
class InputQueue : public devices::TouchInput, public InputSink
{
public:
    InputQueue(engine::Player& player, Panel& panel);
    InputQueue(const InputQueue&) = delete;
    InputQueue& operator=(const InputQueue&) = delete;

    void FingerDown(int id, float x, float y) override;
    void FingerMove(int id, float x, float y) override;
    void FingerUp(int id, float x, float y) override;
    void KeyDown(KeyCode keyCode) override;
    void TextInput(std::string_view text) override;
    void Scroll(float x, float y, float dx, float dy) override;

    int touchCount() const override { return static_cast<int>(_touches.size()); }
    // Out of range gives a default touch.
    devices::Touch GetTouch(int index) const override;

    // Applies the changes reported since the last frame; the input hook calls it.
    void BeginFrame();

private:
    enum class Kind
    {
        Down,
        Move,
        Up,
        Key,
        Text,
        Scroll
    };
    struct Change
    {
        Kind kind;
        int id = 0;   // a finger's id, or the key code
        Vec2 screen{};  // origin top-left
        Vec2 delta{};   // of a scroll
        std::string text{};
    };

    devices::Touch* Find(int id);
    void Apply(const Change& change);
    void ApplyFinger(const Change& change);

    Panel& _panel;
    std::vector<Change> _pending;
    std::vector<devices::Touch> _touches;  // in the order the fingers came down
    std::vector<int> _wentDownOrUp;        // fingers that began or ended in this frame
};

}  // namespace ui
