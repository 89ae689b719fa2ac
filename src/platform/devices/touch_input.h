#pragma once

#include <vector>

namespace devices {

enum class TouchPhase
{
    Began,
    Moved,
    Stationary,
    Ended,
    Canceled
};

// One finger on the screen in this frame. Positions are screen pixels with the origin at the
// bottom-left of the screen (y grows upwards), as the phone reports them.
struct Touch
{
    int fingerId = 0;
    float x = 0;
    float y = 0;
    TouchPhase phase = TouchPhase::Began;
};

// The fingers on the screen during the current frame, in the order they came down.
// Read on the main thread during a frame; stable for the whole frame.
class TouchInput
{
public:
    virtual ~TouchInput() = default;
    virtual int touchCount() const = 0;
    virtual Touch GetTouch(int index) const = 0;
};

}  // namespace devices
