#include "backends/sdl/window_screen.h"

#include "platform/engine/log.h"
#include "platform/ui/panel.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace backends::sdl {
namespace {

// A portrait window of the panel's shape, nine tenths of the desktop's usable height.
void FitToDesktop(int& width, int& height)
{
    SDL_Rect usable{0, 0, 1080, 1920};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, 720, 1280};
    }
    height = std::max(320, usable.h * 9 / 10);
    width = int(float(height) * ui::Panel::kWidth / ui::Panel::kHeight);
}

// SDL's software renderer drawing into the window's own pixels: without the hint SDL would show them
// through an OpenGL texture, which costs a GPU-less machine Mesa's start and a copy a frame.
SDL_Renderer* SoftwareRenderer(SDL_Window* window)
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

SDL_Renderer* GpuRenderer(SDL_Window* window)
{
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        engine::Log::Warning("No accelerated renderer ({}); drawing in software", SDL_GetError());
        renderer = SoftwareRenderer(window);
    }
    return renderer;
}

}  // namespace

std::optional<Renderer> RendererNamed(std::string_view name)
{
    if (name == "auto") {
        return Renderer::Auto;
    }
    if (name == "gpu") {
        return Renderer::Gpu;
    }
    if (name == "software") {
        return Renderer::Software;
    }
    return std::nullopt;
}

bool WindowScreen::GpuPresent()
{
    std::error_code error;
    for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().string().starts_with("renderD")) {
            return true;
        }
    }
    return false;
}

engine::Result<std::unique_ptr<WindowScreen>> WindowScreen::Open(const std::string& title, int width,
                                                                 int height, bool fullscreen,
                                                                 Renderer renderer)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return engine::Error{std::string("no display: ") + SDL_GetError(), ""};
    }
    std::unique_ptr<WindowScreen> screen(new WindowScreen());
    // With no display SDL falls back to drivers that show nothing; a window nobody sees would
    // run until killed. Only when asked for by name (tests) are they taken.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        return engine::Error{"no display", ""};
    }
    if (width <= 0 || height <= 0) {
        FitToDesktop(width, height);
    }
    screen->_window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!screen->_window) {
        return engine::Error{std::string("cannot open a window: ") + SDL_GetError(), ""};
    }
    screen->_windowed = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
    const bool gpu = renderer == Renderer::Gpu || (renderer == Renderer::Auto && GpuPresent());
    screen->_renderer = gpu ? GpuRenderer(screen->_window) : SoftwareRenderer(screen->_window);
    if (!screen->_renderer) {
        return engine::Error{std::string("cannot draw into the window: ") + SDL_GetError(), ""};
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(screen->_renderer, &info);
    engine::Log::Info("The window is drawn by SDL's {} renderer", info.name ? info.name : "unknown");
    screen->UpdateSize();
    return screen;
}

WindowScreen::~WindowScreen()
{
    if (_renderer) {
        SDL_DestroyRenderer(_renderer);
    }
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowScreen::software() const
{
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SDL_Surface* WindowScreen::softwareSurface() const
{
    // The surface SDL's software renderer draws into (it asks for it again after a resize).
    return software() ? SDL_GetWindowSurface(_window) : nullptr;
}

void WindowScreen::UpdateSize()
{
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(_renderer, &_pixelWidth, &_pixelHeight);
    _input.SetWindowSize(windowWidth, windowHeight, _pixelWidth, _pixelHeight);
}

void WindowScreen::ToggleFullscreen()
{
    const bool full =
        (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!full) {
        SDL_GetWindowPosition(_window, &_windowed.x, &_windowed.y);
        SDL_GetWindowSize(_window, &_windowed.w, &_windowed.h);
    }
    SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full) {
        // Without a window manager (a kiosk's bare X server) nothing gives the window its size
        // and place back: it would keep the whole screen.
        SDL_SetWindowSize(_window, _windowed.w, _windowed.h);
        SDL_SetWindowPosition(_window, _windowed.x, _windowed.y);
    }
    UpdateSize();
}

bool WindowScreen::PumpEvents(InputSink& input, double seconds)
{
    _input.Advance(seconds, input);
    SDL_Event event;
    bool running = true;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            running = false;
        } else if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                UpdateSize();
            }
            // Without a compositor the window's content is gone when it shows again.
            _frameLost = _frameLost || event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                         event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
            ToggleFullscreen();
            continue;
        }
        _input.Handle(event, input);
    }
    return running;
}

void WindowScreen::Present()
{
    SDL_RenderPresent(_renderer);
}

bool WindowScreen::TakeFrameLost()
{
    return std::exchange(_frameLost, false);
}

void WindowScreen::WaitForNextFrame(bool wakeOnInput)
{
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 due = _frameStart + frequency / kFramesPerSecond;
    auto millisecondsLeft = [&] {
        const Uint64 now = SDL_GetPerformanceCounter();
        return now >= due ? 0 : int((due - now) * 1000 / frequency + 1);
    };
    if (_frameStart != 0) {
        // The wait sleeps on the window's events (no polling); input that arrives while the
        // frame shown is still current starts the next one at once.
        if (int left = millisecondsLeft();
            left > 0 && SDL_WaitEventTimeout(nullptr, left) == 1 && !wakeOnInput) {
            if ((left = millisecondsLeft()) > 0) {
                SDL_Delay(Uint32(left));
            }
        }
    }
    _frameStart = SDL_GetPerformanceCounter();
}

}  // namespace backends::sdl
