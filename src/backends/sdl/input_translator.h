#pragma once

#include "platform/ui/input_sink.h"

#include <SDL_events.h>

#include <array>
#include <cstdint>
#include <optional>

namespace backends::sdl {

using ui::InputSink;

// Turns SDL's mouse, touch and key events into fingers and keys for an InputSink:
// - the left mouse button is one finger;
// - SDL finger events are fingers of their own;
// - Ctrl held while dragging with the mouse adds a second finger mirrored about the press point;
// - a mouse wheel notch makes a short two-finger pinch about the cursor (up spreads, down closes);
//   with Shift held, and sideways, the wheel scrolls instead.
// Every finger gets the lowest free id. Positions are screen pixels, origin top-left.
class InputTranslator
{
public:
    // The window's size in SDL's event units and in drawable pixels (they differ on HiDPI screens).
    void SetWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

    void Handle(const SDL_Event& event, InputSink& input);
    // Moves the fingers of a wheel pinch along by `seconds`; call once per frame before Handle,
    // so that a pinch begun in a frame first moves in the next one.
    void Advance(double seconds, InputSink& input);

    static constexpr float kMirrorStartDistance = 8;   // pixels the cursor leaves the press point
    static constexpr float kWheelPinchSpan = 200;      // pixels between the two wheel fingers at first
    static constexpr float kWheelPinchFactor = 1.25f;  // span change per notch
    static constexpr double kWheelPinchSeconds = 0.15;
    static constexpr float kScrollPerNotch = 100;  // pixels

private:
    struct Point
    {
        float x = 0;
        float y = 0;
    };
    struct WheelPinch
    {
        int ids[2] = {-1, -1};
        Point centre;
        float span = 0;
        float from = 0;
        float to = 0;
        double elapsed = 0;
    };
    static constexpr int kMaxFingers = 16;

    Point ToPixels(float x, float y) const { return {x * _pixelsPerUnitX, y * _pixelsPerUnitY}; }
    int TakeId();
    void ReleaseId(int id);
    void MouseDown(Point at, InputSink& input);
    void MouseMove(Point at, InputSink& input);
    void MouseUp(Point at, InputSink& input);
    void SetCtrl(bool held, InputSink& input);
    void MirrorDownIfAway(InputSink& input);
    void MirrorUp(InputSink& input);
    void Wheel(float notches, InputSink& input);
    void EndWheelPinch(InputSink& input);
    void ReleaseMouseFingers(InputSink& input);
    void TouchFinger(const SDL_TouchFingerEvent& finger, Uint32 type, InputSink& input);
    Point Mirrored() const { return {2 * _press.x - _cursor.x, 2 * _press.y - _cursor.y}; }

    float _pixelsPerUnitX = 1;
    float _pixelsPerUnitY = 1;
    int _pixelWidth = 0;
    int _pixelHeight = 0;
    Point _cursor;
    bool _ctrlHeld = false;
    bool _shiftHeld = false;
    std::array<bool, kMaxFingers> _used{};

    int _mouseId = -1;  // the left button's finger while pressed
    int _mirrorId = -1;
    Point _press;
    std::optional<WheelPinch> _pinch;

    struct TouchSlot
    {
        SDL_FingerID sdlId = 0;
        int id = -1;
    };
    std::array<TouchSlot, kMaxFingers> _touches{};
};

}  // namespace backends::sdl
