#pragma once

#include "backends/sdl/font_library.h"
#include "backends/sdl/headless_screen.h"
#include "backends/sdl/sdl_libraries.h"
#include "backends/sdl/ui_drawing.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace bench {

// A headless 1080 x 1920 screen with the app's drawing: SDL's libraries, the font fontconfig
// finds, the shipped assets' pictures and the UI renderer.
class HeadlessDrawing
{
public:
    static constexpr int kWidth = 1080;
    static constexpr int kHeight = 1920;

    HeadlessDrawing();

    // Whether the drawing is there; if not, `state` is skipped saying why.
    bool Usable(benchmark::State& state) const;

    // Draws `panel` as the app draws a frame: translucent boxes straight into the software
    // renderer's pixels, the rest through SDL's renderer. `settled` as for UiRenderer::Draw.
    void Draw(const ui::Panel& panel, bool settled = false);
    // Turns what was drawn into pixels, as the app does before it shows a frame.
    void Flush() { _screen.value()->Flush(); }

    backends::sdl::HeadlessScreen& screen() { return *_screen.value(); }
    SDL_Renderer* sdlRenderer() { return _screen.value()->renderer(); }
    backends::sdl::FontLibrary& fonts() { return *_fonts.value(); }
    backends::sdl::UiDrawing& drawing() { return *_drawing; }

protected:
    // Why there is nothing to draw with, or to draw.
    std::optional<std::string> _problem;

private:
    decltype(backends::sdl::SdlLibraries::Init()) _libraries;
    decltype(backends::sdl::HeadlessScreen::Create(0, 0)) _screen;
    decltype(backends::sdl::FontLibrary::Open()) _fonts;
    std::optional<backends::sdl::UiDrawing> _drawing;
};

}  // namespace bench
