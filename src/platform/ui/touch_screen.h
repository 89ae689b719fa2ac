#pragma once

#include "platform/devices/touch_input.h"
#include "platform/engine/player.h"
#include "platform/ui/panel.h"

#include <vector>

namespace ui {

// The one place where fingers become both the frame's touches (screen pixels, origin at the
// bottom-left) and the panel's pointer events (panel pixels, pointer id = finger id).
//
// Callers (the window's input, scripts, tests) report fingers between frames in screen pixels
// with the origin at the top-left. At the start of the next frame (the player's input phase)
// the changes are applied in order: each one updates the touches and is dispatched to the panel.
// A finger that went down or up in a frame shows as Began or Ended for that frame; a later
// down or up of the same finger waits for the next frame, so no frame misses a phase. An ended
// finger is gone in the frame after. The touches stay the same for the whole frame.
//
// Provides itself as the player's devices::TouchInput. Lives as long as the player (which keeps
// its hook); the panel must outlive it. Main thread only.
class TouchScreen : public devices::TouchInput
{
public:
    TouchScreen(engine::Player& player, Panel& panel);
    TouchScreen(const TouchScreen&) = delete;
    TouchScreen& operator=(const TouchScreen&) = delete;

    void FingerDown(int id, float x, float y);
    void FingerMove(int id, float x, float y);
    void FingerUp(int id, float x, float y);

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
        Up
    };
    struct Change
    {
        Kind kind;
        int id;
        Vec2 screen;  // origin top-left
    };

    devices::Touch* Find(int id);
    void Apply(const Change& change);

    Panel& _panel;
    std::vector<Change> _pending;
    std::vector<devices::Touch> _touches;  // in the order the fingers came down
    std::vector<int> _wentDownOrUp;        // fingers that began or ended in this frame
};

}  // namespace ui
