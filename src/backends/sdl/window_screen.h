#pragma once

#include "backends/sdl/input_translator.h"
#include "backends/sdl/screen.h"

#include <SDL_rect.h>
#include <SDL_stdinc.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct SDL_Window;

namespace backends::sdl {

// What draws a window's frames. A machine without a GPU draws faster with SDL's software renderer
// straight into the window than through Mesa's software OpenGL, which also takes 110-200 ms to
// start. Auto takes the GPU where the machine has one (a render node under /dev/dri).
enum class Renderer
{
    Auto,
    Gpu,
    Software
};

// The renderer named "auto", "gpu" or "software"; none for another text.
std::optional<Renderer> RendererNamed(std::string_view name);

// A resizable desktop window with a renderer presenting at the display's rate, and the input
// of its mouse, touch screen and keyboard. Frames are 60 a second; between them the window waits
// on its events. F11 switches between the window and the full screen. Needs a display.
class WindowScreen : public Screen
{
public:
    // `width` x `height` is the window's first size in screen units; 0 x 0 fits a portrait
    // window of the panel's shape to the desktop. `fullscreen` starts on the whole screen. A GPU
    // renderer that cannot start gives way to the software one, with a warning.
    static engine::Result<std::unique_ptr<WindowScreen>> Open(const std::string& title, int width, int height,
                                                              bool fullscreen = false,
                                                              Renderer renderer = Renderer::Auto);
    // Whether this machine has a GPU that can render (what Renderer::Auto looks for).
    static bool GpuPresent();
    ~WindowScreen() override;

    SDL_Renderer* renderer() const override { return _renderer; }
    SDL_Surface* softwareSurface() const override;
    int width() const override { return _pixelWidth; }
    int height() const override { return _pixelHeight; }
    bool realTime() const override { return true; }
    // Whether the frames are drawn by SDL's software renderer.
    bool software() const;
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
