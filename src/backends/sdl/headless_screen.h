#pragma once

#include "backends/sdl/screen.h"

#include <memory>

struct SDL_Surface;
struct SDL_Color;

namespace backends::sdl {

// An offscreen software renderer on a memory surface: no display, no video driver. Frames go
// as fast as the machine draws them; there is no input but what a script gives. SIGINT and SIGTERM
// end the run as closing a window does.
class HeadlessScreen : public Screen
{
public:
    static engine::Result<std::unique_ptr<HeadlessScreen>> Create(int width, int height);
    ~HeadlessScreen() override;

    SDL_Renderer* renderer() const override { return _renderer; }
    SDL_Surface* softwareSurface() const override { return _surface; }
    int width() const override { return _width; }
    int height() const override { return _height; }
    bool realTime() const override { return false; }
    bool PumpEvents(InputSink&, double) override;
    void Present() override;

    // The colour drawn at a pixel (tests read frames through it); alpha is always opaque.
    SDL_Color PixelAt(int x, int y) const;

private:
    HeadlessScreen() = default;

    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    int _width = 0;
    int _height = 0;
    bool _events = false;  // SDL's events are up: a signal comes as SDL_QUIT
};

}  // namespace backends::sdl
