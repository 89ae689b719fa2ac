/*
 * Opens the libraries, screen and font in member order, then builds the drawing on top of them. A
 * failure is kept as text, which Usable reports, and must be checked before Draw.
 */
#include "support/headless_drawing.h"

namespace bench {

HeadlessDrawing::HeadlessDrawing()
    : _libraries(backends::sdl::SdlLibraries::Init()),
      _screen(backends::sdl::HeadlessScreen::Create(kWidth, kHeight)),
      _fonts(backends::sdl::FontLibrary::Open())
{
    if (!_libraries || !_screen || !_fonts) {
        _problem = "no SDL libraries, screen or font";
        return;
    }
    _drawing.emplace(_screen.value()->renderer(), *_fonts.value(), GARDEN_ASSETS_DIR);
}

bool HeadlessDrawing::Usable(benchmark::State& state) const
{
    if (_problem) {
        state.SkipWithError(_problem->c_str());
    }
    return !_problem;
}

void HeadlessDrawing::Draw(const ui::Panel& panel, bool settled)
{
    backends::sdl::UiRenderer& renderer = _drawing->renderer();
    // Set before each draw, so the renderer has the screen's current surface.
    renderer.SetSoftwareTarget(_screen.value()->softwareSurface());
    renderer.Draw(panel, settled);
}

}  // namespace bench
