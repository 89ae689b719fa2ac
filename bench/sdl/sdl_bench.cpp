#include "backends/sdl/font_library.h"
#include "backends/sdl/geometry_batch.h"
#include "backends/sdl/headless_screen.h"
#include "backends/sdl/picture_cache.h"
#include "backends/sdl/sdl_libraries.h"
#include "backends/sdl/text_layout.h"
#include "backends/sdl/text_painter.h"
#include "backends/sdl/text_textures.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

using namespace backends::sdl;

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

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
    auto libraries = SdlLibraries::Init();
    auto screen = HeadlessScreen::Create(kWidth, kHeight);
    auto fonts = FontLibrary::Open();
    if (!libraries || !screen || !fonts) {
        state.SkipWithError("no SDL libraries, screen or font");
        return;
    }
    SDL_Renderer* renderer = screen.value()->renderer();
    PictureCache pictures(renderer, PictureCache::AssetFolders(GARDEN_ASSETS_DIR));
    const Picture* map = pictures.Get("garden/map");
    const Picture* pin = pictures.Get("thumbs/olive_tree_thumb");
    if (!map || !pin) {
        state.SkipWithError("the garden's map or thumbnails are missing");
        return;
    }
    TextLayout layout(*fonts.value());
    TextTextures textures(renderer, *fonts.value());
    GeometryBatch batch(renderer);
    TextPainter painter(layout, textures, batch);
    const std::string page = PageOfText();

    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        batch.Use(map->texture.get(), map->opaque);
        // Cover the screen, cropping the picture's sides.
        float shown = float(map->height) * kWidth / kHeight / float(map->width);
        UvMap cover{(1 - shown) / 2, 0, shown / kWidth, 1.0f / kHeight};
        batch.FillBox(Affine{}, kWidth, kHeight, {}, {255, 255, 255, 255}, &cover);
        batch.Use(pin->texture.get(), pin->opaque);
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

}  // namespace
