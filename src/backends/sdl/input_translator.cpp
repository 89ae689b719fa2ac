/*
 * Sorts SDL events into three sources of fingers that share one pool of ids: the pressed mouse
 * button with its mirrored partner, the wheel pinch, and real touches. Handle starts and ends them
 * as events arrive, while a wheel pinch also needs Advance to spread its movement over time and
 * lift its fingers. The mouse finger and a wheel pinch never overlap, since a press ends the pinch
 * and the wheel starts none during a press. Whatever path lifts a finger also returns its id to
 * the pool.
 */
#include "backends/sdl/input_translator.h"

#include "backends/sdl/keys.h"

#include <algorithm>
#include <cmath>

namespace backends::sdl {
namespace {

// Pinching closed stops at this span, so the two fingers never meet. From 200 pixels, ten notches
// down aim at about 21.5, and the eleventh is held at 20.
constexpr float kMinPinchSpan = 20;

bool IsCtrl(SDL_Keycode key)
{
    return key == SDLK_LCTRL || key == SDLK_RCTRL;
}

}  // namespace

void InputTranslator::SetWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight)
{
    _pixelWidth = pixelWidth;
    _pixelHeight = pixelHeight;
    // A 1600 pixel wide drawable in an 800 unit window gives 2, so an event at x = 100 lands on
    // pixel 200. An empty window falls back to 1 instead of dividing by zero.
    _pixelsPerUnitX = windowWidth > 0 ? float(pixelWidth) / float(windowWidth) : 1;
    _pixelsPerUnitY = windowHeight > 0 ? float(pixelHeight) / float(windowHeight) : 1;
}

// Returns -1 when every id is taken; callers must check before sending a finger.
int InputTranslator::TakeId()
{
    auto free = std::find(_used.begin(), _used.end(), false);
    if (free == _used.end()) {
        return -1;
    }
    *free = true;
    return int(free - _used.begin());
}

void InputTranslator::ReleaseId(int id)
{
    // Accepts the -1 of a failed TakeId, so callers can hand back an id without testing it.
    if (id >= 0 && id < kMaxFingers) {
        _used[size_t(id)] = false;
    }
}

void InputTranslator::Handle(const SDL_Event& event, InputSink& input)
{
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touch screens also report as a mouse; their fingers come through the finger events.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
                return;
            }
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                MouseDown(ToPixels(float(event.button.x), float(event.button.y)), input);
            } else {
                MouseUp(ToPixels(float(event.button.x), float(event.button.y)), input);
            }
            return;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                MouseMove(ToPixels(float(event.motion.x), float(event.motion.y)), input);
            }
            return;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) {
                return;
            }
            _cursor = ToPixels(float(event.wheel.mouseX), float(event.wheel.mouseY));
            // A flipped wheel reports both axes with opposite signs; undoing that here lets the
            // code below treat positive as up and right.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            const float up = event.wheel.preciseY * flip;
            const float right = event.wheel.preciseX * flip;
            if (_shiftHeld || right != 0) {
                // Wheel down (or right) moves towards the content's end; Shift turns it sideways.
                float dx = (right + (_shiftHeld ? -up : 0)) * kScrollPerNotch;
                // With Shift, one notch up gives dx = -100 and dy = 0. Without Shift, a wheel
                // moving on both axes scrolls on both.
                float dy = _shiftHeld || up == 0 ? 0 : -up * kScrollPerNotch;
                input.Scroll(_cursor.x, _cursor.y, dx, dy);
                return;
            }
            Wheel(up, input);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            TouchFinger(event.tfinger, event.type, input);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const SDL_Keycode key = event.key.keysym.sym;
            if (IsCtrl(key)) {
                SetCtrl(down, input);
            } else if (key == SDLK_LSHIFT || key == SDLK_RSHIFT) {
                _shiftHeld = down;
            }
            if (const ui::KeyCode code = UiKeyCode(key); down && code != ui::KeyCode::None) {
                input.KeyDown(code);
            }
            return;
        }
        case SDL_TEXTINPUT:
            input.TextInput(event.text.text);
            return;
        case SDL_WINDOWEVENT:
            // A finger held while the window lost focus would never come up.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The keys' release events may go to another window, so the held state is dropped
                // here rather than awaited.
                _ctrlHeld = false;
                _shiftHeld = false;
                ReleaseMouseFingers(input);
            }
            return;
        default:
            return;
    }
}

void InputTranslator::MouseDown(Point at, InputSink& input)
{
    // Comes before TakeId so that the pinch's ids are free again for the mouse finger.
    EndWheelPinch(input);
    if (_mouseId >= 0) {
        return;
    }
    _cursor = _press = at;
    _mouseId = TakeId();
    if (_mouseId >= 0) {
        input.FingerDown(_mouseId, at.x, at.y);
    }
}

void InputTranslator::MouseMove(Point at, InputSink& input)
{
    _cursor = at;
    if (_mouseId < 0) {
        return;
    }
    input.FingerMove(_mouseId, at.x, at.y);
    // A mirrored finger already down follows the cursor; otherwise this move may be the one that
    // takes the cursor far enough to bring it down.
    if (_mirrorId >= 0) {
        Point mirrored = Mirrored();
        input.FingerMove(_mirrorId, mirrored.x, mirrored.y);
    } else {
        MirrorDownIfAway(input);
    }
}

void InputTranslator::MouseUp(Point at, InputSink& input)
{
    if (_mouseId < 0) {
        return;
    }
    // Set before MirrorUp, which works out its position from the cursor. Pressed at (100, 100) and
    // released at (130, 100), the mirrored finger lifts at (70, 100).
    _cursor = at;
    MirrorUp(input);
    input.FingerUp(_mouseId, at.x, at.y);
    ReleaseId(_mouseId);
    _mouseId = -1;
}

// Ctrl can come and go during one drag: the mouse finger stays down while its partner is added or
// lifted. Repeated key-down events are harmless, as a mirrored finger already down is left alone.
void InputTranslator::SetCtrl(bool held, InputSink& input)
{
    _ctrlHeld = held;
    if (held) {
        MirrorDownIfAway(input);
    } else {
        MirrorUp(input);
    }
}

// The mirrored finger comes down only once the cursor has left the press point, so that the
// two fingers never start on the same spot (a pinch from zero distance has no scale).
void InputTranslator::MirrorDownIfAway(InputSink& input)
{
    if (!_ctrlHeld || _mouseId < 0 || _mirrorId >= 0) {
        return;
    }
    if (std::hypot(_cursor.x - _press.x, _cursor.y - _press.y) < kMirrorStartDistance) {
        return;
    }
    // If no id is free, _mirrorId stays -1 and the next move tries again.
    _mirrorId = TakeId();
    if (_mirrorId >= 0) {
        Point mirrored = Mirrored();
        input.FingerDown(_mirrorId, mirrored.x, mirrored.y);
    }
}

void InputTranslator::MirrorUp(InputSink& input)
{
    if (_mirrorId < 0) {
        return;
    }
    Point mirrored = Mirrored();
    input.FingerUp(_mirrorId, mirrored.x, mirrored.y);
    ReleaseId(_mirrorId);
    _mirrorId = -1;
}

void InputTranslator::Wheel(float notches, InputSink& input)
{
    if (notches == 0 || _mouseId >= 0) {
        return;
    }
    float limit = 4.0f * float(std::max({_pixelWidth, _pixelHeight, 1}));
    if (_pinch) {
        // A notch during a running pinch restarts the clock from the current span but multiplies
        // the old target, so quick notches add up. Halfway from 200 to 250, another notch up runs
        // from 225 to 312.5.
        _pinch->from = _pinch->span;
        _pinch->to = std::clamp(_pinch->to * std::pow(kWheelPinchFactor, notches), kMinPinchSpan, limit);
        _pinch->elapsed = 0;
        return;
    }
    WheelPinch pinch;
    pinch.ids[0] = TakeId();
    pinch.ids[1] = TakeId();
    // With a single id left, the first call gets it and the second fails, so the first is given
    // back and the notch is dropped.
    if (pinch.ids[1] < 0) {
        ReleaseId(pinch.ids[0]);
        return;
    }
    pinch.centre = _cursor;
    pinch.span = pinch.from = kWheelPinchSpan;
    pinch.to = std::clamp(kWheelPinchSpan * std::pow(kWheelPinchFactor, notches), kMinPinchSpan, limit);
    _pinch = pinch;
    input.FingerDown(pinch.ids[0], pinch.centre.x - pinch.span / 2, pinch.centre.y);
    input.FingerDown(pinch.ids[1], pinch.centre.x + pinch.span / 2, pinch.centre.y);
}

void InputTranslator::Advance(double seconds, InputSink& input)
{
    if (!_pinch) {
        return;
    }
    WheelPinch& pinch = *_pinch;
    // The last move went out in the previous frame; now the fingers lift.
    if (pinch.elapsed >= kWheelPinchSeconds) {
        EndWheelPinch(input);
        return;
    }
    pinch.elapsed += seconds;
    double t = std::min(1.0, pinch.elapsed / kWheelPinchSeconds);
    // Runs linearly from the old span to the target: a third of the way from 200 to 250 is about
    // 217.
    pinch.span = float(pinch.from + (pinch.to - pinch.from) * t);
    input.FingerMove(pinch.ids[0], pinch.centre.x - pinch.span / 2, pinch.centre.y);
    input.FingerMove(pinch.ids[1], pinch.centre.x + pinch.span / 2, pinch.centre.y);
}

void InputTranslator::EndWheelPinch(InputSink& input)
{
    if (!_pinch) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        float x = _pinch->centre.x + (i == 0 ? -_pinch->span : _pinch->span) / 2;
        input.FingerUp(_pinch->ids[i], x, _pinch->centre.y);
        ReleaseId(_pinch->ids[i]);
    }
    _pinch.reset();
}

void InputTranslator::ReleaseMouseFingers(InputSink& input)
{
    EndWheelPinch(input);
    // Lifts at the last known cursor position, and does nothing if the button is not pressed.
    MouseUp(_cursor, input);
}

void InputTranslator::TouchFinger(const SDL_TouchFingerEvent& finger, Uint32 type, InputSink& input)
{
    // SDL gives touch positions as fractions of the window, so they scale by the pixel size, not
    // by pixels per unit: 0.5 of 1600 is 800.
    Point at{finger.x * float(_pixelWidth), finger.y * float(_pixelHeight)};
    // The id test skips free slots, whose sdlId is 0 or left over from an earlier finger and could
    // match by chance.
    auto slot = std::find_if(_touches.begin(), _touches.end(),
                             [&](const TouchSlot& s) { return s.id >= 0 && s.sdlId == finger.fingerId; });
    if (type == SDL_FINGERDOWN) {
        if (slot != _touches.end()) {
            return;
        }
        auto empty =
            std::find_if(_touches.begin(), _touches.end(), [](const TouchSlot& s) { return s.id < 0; });
        int id = TakeId();
        if (empty == _touches.end() || id < 0) {
            ReleaseId(id);
            return;
        }
        *empty = {finger.fingerId, id};
        input.FingerDown(id, at.x, at.y);
        return;
    }
    // Moves and lifts of a finger that got no slot or id when it came down are dropped here.
    if (slot == _touches.end()) {
        return;
    }
    if (type == SDL_FINGERMOTION) {
        input.FingerMove(slot->id, at.x, at.y);
        return;
    }
    input.FingerUp(slot->id, at.x, at.y);
    ReleaseId(slot->id);
    slot->id = -1;
}

}  // namespace backends::sdl
