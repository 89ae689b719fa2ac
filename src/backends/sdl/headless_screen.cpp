#include "backends/sdl/headless_screen.h"

#include <SDL.h>

#include <fmt/format.h>

namespace backends::sdl {

engine::Result<std::unique_ptr<HeadlessScreen>> HeadlessScreen::Create(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return engine::Error{fmt::format("bad headless screen size {}x{}", width, height), ""};
    }
    std::unique_ptr<HeadlessScreen> screen(new HeadlessScreen());
    // SDL's events catch SIGINT and SIGTERM, so that a stopped run ends as at the end of its frames.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        return engine::Error{std::string("no events: ") + SDL_GetError(), ""};
    }
    screen->_events = true;
    screen->_width = width;
    screen->_height = height;
    screen->_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (screen->_surface) {
        screen->_renderer = SDL_CreateSoftwareRenderer(screen->_surface);
    }
    if (!screen->_renderer) {
        return engine::Error{std::string("no offscreen renderer: ") + SDL_GetError(), ""};
    }
    return screen;
}

HeadlessScreen::~HeadlessScreen()
{
    if (_renderer) {
        SDL_DestroyRenderer(_renderer);
    }
    if (_surface) {
        SDL_FreeSurface(_surface);
    }
    if (_events) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

bool HeadlessScreen::PumpEvents(InputSink&, double)
{
    // Nothing but a stop comes in; the rest is dropped.
    SDL_Event event;
    bool running = true;
    while (SDL_PollEvent(&event)) {
        running = running && event.type != SDL_QUIT;
    }
    return running;
}

void HeadlessScreen::Present()
{
    SDL_RenderPresent(_renderer);
}

SDL_Color HeadlessScreen::PixelAt(int x, int y) const
{
    SDL_Color color{0, 0, 0, 255};
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return color;
    }
    // The software renderer may still hold queued drawing; this flushes it into the surface.
    SDL_RenderFlush(_renderer);
    const auto* row = static_cast<const Uint8*>(_surface->pixels) + y * _surface->pitch;
    Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    SDL_GetRGB(pixel, _surface->format, &color.r, &color.g, &color.b);
    return color;
}

}  // namespace backends::sdl
