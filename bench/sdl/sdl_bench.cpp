#include "backends/sdl/geometry_batch.h"
#include "backends/sdl/picture_cache.h"
#include "backends/sdl/text_painter.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/text_element.h"
#include "support/headless_drawing.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

using namespace backends::sdl;

namespace {

constexpr int kWidth = bench::HeadlessDrawing::kWidth;
constexpr int kHeight = bench::HeadlessDrawing::kHeight;

std::string PageOfText()
{
    std::string page;
    const char* sentence =
        "The rose garden holds more than four hundred kinds of roses, from wild species to the newest "
        "hybrids. ";
    for (int i = 0; i < 14; ++i) {
        page += sentence;
    }
    return page;
}

// The drawing of one map frame without the UI tree: a full-screen picture, 500 pins and a page
// of text, straight into the batch.
void BM_HeadlessFramePrimitives(benchmark::State& state)
{
    bench::HeadlessDrawing drawing;
    if (!drawing.Usable(state)) {
        return;
    }
    SDL_Renderer* renderer = drawing.sdlRenderer();
    const Picture* map = drawing.drawing().pictures().Get("garden/map");
    const Picture* pin = drawing.drawing().pictures().Get("thumbs/olive_tree_thumb");
    if (!map || !pin) {
        state.SkipWithError("the garden's map or thumbnails are missing");
        return;
    }
    TextLayout& layout = drawing.drawing().layout();
    TextTextures& textures = drawing.drawing().textures();
    GeometryBatch batch(renderer);
    TextPainter painter(layout, textures, batch);
    const std::string page = PageOfText();

    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        batch.Use(map->Whole(), map->opaque);
        // Cover the screen, cropping the picture's sides.
        float shown = float(map->height) * kWidth / kHeight / float(map->width);
        UvMap cover{(1 - shown) / 2, 0, shown / kWidth, 1.0f / kHeight};
        batch.FillBox(Affine{}, kWidth, kHeight, {}, {255, 255, 255, 255}, &cover);
        batch.Use(pin->Whole(), pin->opaque);
        UvMap full{0, 0, 1.0f / 48, 1.0f / 36};
        for (int i = 0; i < 500; ++i) {
            float x = float((i * 97) % (kWidth - 48));
            float y = float((i * 193) % (kHeight - 36));
            batch.FillBox(Affine{1, 0, 0, 1, x, y}, 48, 36, {}, {255, 255, 255, 255}, &full);
        }
        painter.Draw(Affine{1, 0, 0, 1, 40, 400}, 1000, 1400, page, {32, {20, 20, 20, 255}, {}, {}, true});
        batch.Flush();
        SDL_RenderFlush(renderer);
        layout.EndFrame();
        textures.EndFrame();
    }
}
BENCHMARK(BM_HeadlessFramePrimitives)->Unit(benchmark::kMillisecond);

// 2,000 map pins (94 x 135, with alpha) over the screen, as many as show at 5,000 POIs, drawn
// through the batch one to one: by SDL's blit (0) and from their sprite into the screen's pixels
// (1). Counter: microseconds a pin, the screen's clear left out.
void BM_PinsBlended(benchmark::State& state)
{
    bench::HeadlessDrawing drawing;
    if (!drawing.Usable(state)) {
        return;
    }
    SDL_Renderer* renderer = drawing.sdlRenderer();
    const Picture* pin = drawing.drawing().pictures().Get("ui/map/pin");
    if (!pin) {
        state.SkipWithError("the pin's picture is missing");
        return;
    }
    constexpr int kPins = 2000;
    GeometryBatch batch(renderer);
    batch.SetTarget(state.range(0) ? drawing.screen().softwareSurface() : nullptr);
    const float w = float(pin->width);
    const float h = float(pin->height);
    const UvMap whole{0, 0, 1 / w, 1 / h};
    std::chrono::nanoseconds pinsTime{0};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 200, 220, 180, 255);
        SDL_RenderClear(renderer);
        const auto start = std::chrono::steady_clock::now();
        batch.Use(pin->Whole(), pin->opaque, true);
        for (int i = 0; i < kPins; ++i) {
            const float x = float((i * 397) % (kWidth + 60)) - 60.5f;
            const float y = float((i * 631) % (kHeight + 100)) - 100.25f;
            batch.FillBox(Affine{1, 0, 0, 1, x, y}, w, h, {}, {255, 255, 255, 255}, &whole);
        }
        batch.Flush();
        SDL_RenderFlush(renderer);
        pinsTime += std::chrono::steady_clock::now() - start;
        batch.EndFrame();
    }
    const double pins = double(kPins) * double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["us_per_pin"] = double(pinsTime.count()) / 1000 / pins;
}
BENCHMARK(BM_PinsBlended)->ArgName("sprites")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

ui::Element* Place(ui::Element* element, float left, float top, float width, float height)
{
    auto& style = element->style();
    style.SetPosition(ui::Position::Absolute);
    style.SetLeft(ui::Length::Px(left));
    style.SetTop(ui::Length::Px(top));
    style.SetWidth(ui::Length::Px(width));
    style.SetHeight(ui::Length::Px(height));
    return element;
}

// One headless frame of the map screen as the player draws it: the UI tree of a full-screen map
// picture, 500 pins and a drawer with a page of text, laid out, drawn and flushed.
void BM_HeadlessFrameUiTree(benchmark::State& state)
{
    bench::HeadlessDrawing drawing;
    if (!drawing.Usable(state)) {
        return;
    }
    PictureCache& pictures = drawing.drawing().pictures();
    if (!pictures.Get("garden/map") || !pictures.Get("ui/map/pin")) {
        state.SkipWithError("the garden's map or the pin picture is missing");
        return;
    }
    ui::Panel panel;
    panel.SetScreenSize(kWidth, kHeight);
    drawing.drawing().Attach(panel);

    auto* map = Place(panel.visualTree().Add(std::make_unique<ui::Element>("Map")), 0, 0, kWidth, kHeight);
    map->style().SetBackgroundImage(ui::Picture("garden/map"));
    map->style().SetBackgroundScaleMode(ui::ScaleMode::ScaleAndCrop);
    for (int i = 0; i < 500; ++i) {
        auto pin = std::make_unique<ui::Image>();
        pin->SetPicture(ui::Picture("ui/map/pin"));
        Place(map->Add(std::move(pin)), float((i * 97) % (kWidth - 64)), float((i * 193) % (kHeight - 64)),
              64, 64);
    }
    auto* drawer =
        Place(panel.visualTree().Add(std::make_unique<ui::Element>("Drawer")), 0, 900, kWidth, 1020);
    drawer->style().SetBackgroundColor(ui::Color::Rgba8(255, 255, 255, 230));
    drawer->style().SetBorderTopLeftRadius(40);
    drawer->style().SetBorderTopRightRadius(40);
    drawer->style().SetPaddingLeft(ui::Length::Px(40));
    drawer->style().SetPaddingTop(ui::Length::Px(40));
    drawer->style().SetPaddingRight(ui::Length::Px(40));
    auto* text = drawer->Add(std::make_unique<ui::Label>(PageOfText()));
    text->style().SetFontSize(32);
    text->style().SetColor(ui::Color::Rgba8(20, 20, 20));
    panel.UpdateLayout();

    UiRenderer& ui = drawing.drawing().renderer();
    for (auto _ : state) {
        panel.UpdateLayout();
        drawing.Draw(panel);
        drawing.Flush();
        ui.EndFrame();
    }
    state.counters["drawCalls"] = double(ui.drawCalls());
}
BENCHMARK(BM_HeadlessFrameUiTree)->Unit(benchmark::kMillisecond);

// Writing a headless screenshot of a frame of the map (1080 x 1920) as the app does; and the same
// pixels written by SDL_image's IMG_SavePNG, the writer screenshots had before, for comparison.
template <class Write>
void ScreenshotBenchmark(benchmark::State& state, Write write)
{
    bench::HeadlessDrawing drawing;
    if (!drawing.Usable(state)) {
        return;
    }
    const Picture* map = drawing.drawing().pictures().Get("garden/map");
    if (!map) {
        state.SkipWithError("the garden's map is missing");
        return;
    }
    // The whole picture (a tiled one has no texture of its own until asked for it).
    SDL_Texture* whole = map->Whole();
    if (!whole || SDL_RenderCopy(drawing.sdlRenderer(), whole, nullptr, nullptr) != 0) {
        state.SkipWithError(("the map was not drawn: " + std::string(SDL_GetError())).c_str());
        return;
    }
    const std::string file =
        (std::filesystem::temp_directory_path() / ("garden_bench_shot_" + std::to_string(getpid()) + ".png"))
            .string();
    for (auto _ : state) {
        if (!write(drawing.screen(), file)) {
            state.SkipWithError("the screenshot was not written");
            break;
        }
    }
    std::error_code ignored;
    state.counters["bytes"] = double(std::filesystem::file_size(file, ignored));
    std::filesystem::remove(file, ignored);
}

void BM_SaveScreenshot(benchmark::State& state)
{
    ScreenshotBenchmark(state, [](const Screen& screen, const std::string& file) {
        return screen.SaveScreenshot(file).ok();
    });
}
BENCHMARK(BM_SaveScreenshot)->Unit(benchmark::kMillisecond);

void BM_SaveScreenshotWithSdlImage(benchmark::State& state)
{
    ScreenshotBenchmark(state, [](const Screen& screen, const std::string& file) {
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> shot(
            SDL_CreateRGBSurfaceWithFormat(0, screen.width(), screen.height(), 32, SDL_PIXELFORMAT_RGBA32),
            SDL_FreeSurface);
        return shot &&
               SDL_RenderReadPixels(screen.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                    shot->pitch) == 0 &&
               IMG_SavePNG(shot.get(), file.c_str()) == 0;
    });
}
BENCHMARK(BM_SaveScreenshotWithSdlImage)->Unit(benchmark::kMillisecond);

// A point's long description as the map's drawer shows it: about 90 words, 32 px, broken to the
// drawer's 984 px.
const char* kDescription =
    "Domesticated in central Mexico, it was carried to Spain in the 16th century and has since run wild "
    "around the Mediterranean, including Greece, where its fruit is called frangosyko. The flat pads are "
    "stems that store water; besides spines they carry tufts of tiny barbed bristles, glochids, which come "
    "away at a touch and are hard to remove from skin. Yellow flowers grow along the rims of the pads and "
    "are followed by egg-shaped fruits, red or yellow. Young pads, nopales, are eaten as a vegetable in "
    "Mexico, and the cochineal insect that feeds on Opuntia gives a crimson dye.";

// Breaking a description no frame laid out before (a drawer opening on a new point).
void BM_BreakNewParagraph(benchmark::State& state)
{
    bench::HeadlessDrawing drawing;
    if (!drawing.Usable(state)) {
        return;
    }
    for (auto _ : state) {
        TextLayout layout(drawing.fonts());
        benchmark::DoNotOptimize(layout.Lay(kDescription, 32, true, 984).lines.size());
    }
}
BENCHMARK(BM_BreakNewParagraph)->Unit(benchmark::kMicrosecond);

// Making the textures of that description's lines, none made before.
void BM_NewLineTextures(benchmark::State& state)
{
    bench::HeadlessDrawing drawing;
    if (!drawing.Usable(state)) {
        return;
    }
    TextLayout layout(drawing.fonts());
    const TextBlock& block = layout.Lay(kDescription, 32, true, 984);
    for (auto _ : state) {
        TextTextures textures(drawing.sdlRenderer(), drawing.fonts());
        for (const TextLine& line : block.lines) {
            benchmark::DoNotOptimize(textures.Get(line.text, 32, {60, 60, 60, 255}));
        }
    }
    state.counters["lines"] = double(block.lines.size());
}
BENCHMARK(BM_NewLineTextures)->Unit(benchmark::kMicrosecond);

}  // namespace
