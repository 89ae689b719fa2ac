#pragma once

#include "backends/sdl/input_translator.h"
#include "backends/sdl/screen.h"

#include <SDL_rect.h>
#include <SDL_stdinc.h>

#include <memory>
#include <string>

struct SDL_Window;

namespace backends::sdl {

// A resizable desktop window with a renderer presenting at the display's rate, and the input
// of its mouse, touch screen and keyboard. Frames are 60 a second; between them the window waits
// on its events. F11 switches between the window and the full screen. Needs a display.
class WindowScreen : public Screen
{
public:
    // `width` x `height` is the window's first size in screen units; 0 x 0 fits a portrait
    // window of the panel's shape to the desktop. `fullscreen` starts on the whole screen.
    static engine::Result<std::unique_ptr<WindowScreen>> Open(const std::string& title, int width, int height,
                                                              bool fullscreen = false);
    ~WindowScreen() override;

    SDL_Renderer* renderer() const override { return _renderer; }
    int width() const override { return _pixelWidth; }
    int height() const override { return _pixelHeight; }
    bool realTime() const override { return true; }
    bool PumpEvents(InputSink& input, double seconds) override;
    void Present() override;
    bool TakeFrameLost() override;
    void WaitForNextFrame(bool wakeOnInput) override;

    static constexpr int kFramesPerSecond = 60;

private:
    WindowScreen() = default;
    void UpdateSize();
    void ToggleFullscreen();

    SDL_Window* _window = nullptr;
    SDL_Rect _windowed{};  // the window's place and size off the full screen
    SDL_Renderer* _renderer = nullptr;
    int _pixelWidth = 0;
    int _pixelHeight = 0;
    Uint64 _frameStart = 0;  // SDL performance counter
    bool _frameLost = true;  // nothing shown yet
    InputTranslator _input;
};

}  // namespace backends::sdl
