#pragma once

#include "platform/engine/result.h"
#include "platform/ui/input_sink.h"

#include <string>

struct SDL_Renderer;
struct SDL_Surface;

namespace backends::sdl {

using ui::InputSink;

// Where frames are drawn and input comes from: a desktop window or an offscreen surface.
class Screen
{
public:
    virtual ~Screen() = default;

    // Valid while the screen lives.
    virtual SDL_Renderer* renderer() const = 0;
    // The pixels SDL's software renderer draws into, for drawing into them directly (after
    // SDL_RenderFlush); null with another renderer. Asked for each frame: a window's changes
    // with its size.
    virtual SDL_Surface* softwareSurface() const { return nullptr; }
    // The drawable size in pixels; it changes when a window is resized.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Frames follow real time (a window at the display's rate) or fixed steps (headless).
    virtual bool realTime() const = 0;

    // Hands the input that arrived since the last call to `input`, with `seconds` passed since
    // then. False once the user asked to quit.
    virtual bool PumpEvents(InputSink& input, double seconds) = 0;
    // Turns the drawing queued since the last call into pixels (Present does it too).
    void Flush();
    // Shows the frame drawn since the last call.
    virtual void Present() = 0;
    // Whether the frame shown was lost since the last call (a window uncovered, restored or
    // resized): it is to be drawn again though nothing of it changed.
    virtual bool TakeFrameLost() { return false; }
    // Returns when the next frame is due: a frame's time after the last one began or, when
    // `wakeOnInput`, as soon as input arrives. Never spins; a headless screen does not wait.
    virtual void WaitForNextFrame(bool /*wakeOnInput*/) {}

    // Writes what has been drawn since the last Present as a PNG file.
    engine::Result<void> SaveScreenshot(const std::string& path) const;
};

}  // namespace backends::sdl
