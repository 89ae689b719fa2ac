#include "backends/sdl/tiled_picture.h"

#include "backends/sdl/picture_cache.h"
#include "backends/sdl/text_layout.h"
#include "backends/sdl/text_textures.h"
#include "backends/sdl/ui_renderer.h"
#include "failing_textures.h"
#include "platform/engine/log.h"
#include "platform/ui/element.h"
#include "platform/ui/panel.h"
#include "sdl_fixture.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace backends::sdl;
using namespace std::chrono_literals;

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr int kLevelTile = 256;
const SDL_Color kWhite{255, 255, 255, 255};

// The colour of a picture pixel at a level: where it is, and which level (blue).
SDL_Color Coded(int x, int y, int level)
{
    return {Uint8(x % 251), Uint8(y % 241), Uint8(level * 80), 255};
}

SurfacePtr CodedSurface(int x0, int y0, int width, int height, int level)
{
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const SDL_Color c = Coded(x0 + x, y0 + y, level);
            static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] =
                SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
        }
    }
    return surface;
}

// A 400 x 300 picture "plan" with levels at twice and three times its size in 256-pixel tiles,
// each pixel coded by its place and level, on a 320 x 240 headless screen.
struct TiledPictureTest : SdlFixture
{
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    // Bytes of the picture's own pixels and of its overview, at half its size.
    static constexpr std::size_t kOwnBytes = (kWidth * kHeight + kWidth / 2 * kHeight / 2) * 4;
    std::unique_ptr<HeadlessScreen> screen;
    std::filesystem::path tiles = folder / "plan.tiles";

    void SetUp() override
    {
        SdlFixture::SetUp();
        screen = std::move(HeadlessScreen::Create(kScreenWidth, kScreenHeight).value());
        ASSERT_EQ(IMG_SavePNG(CodedSurface(0, 0, kWidth, kHeight, 0).get(), (folder / "plan.png").c_str()),
                  0);
        for (int scale : {2, 3}) {
            const int width = kWidth * scale;
            const int height = kHeight * scale;
            std::filesystem::create_directories(tiles / fmt::format("{}x", scale));
            for (int row = 0; row * kLevelTile < height; ++row) {
                for (int column = 0; column * kLevelTile < width; ++column) {
                    SurfacePtr tile =
                        CodedSurface(column * kLevelTile, row * kLevelTile,
                                     std::min(kLevelTile, width - column * kLevelTile),
                                     std::min(kLevelTile, height - row * kLevelTile), scale - 1);
                    ASSERT_EQ(IMG_SavePNG(tile.get(), TileFile(scale, column, row).c_str()), 0);
                }
            }
        }
        WriteList(R"({"width": 400, "height": 300, "tile": 256,
                      "levels": [{"scale": 2, "folder": "2x"}, {"scale": 3, "folder": "3x"}]})");
    }

    std::string TileFile(int scale, int column, int row) const
    {
        return (tiles / fmt::format("{}x/{}_{}.png", scale, column, row)).string();
    }
    void WriteList(const std::string& text) const { std::ofstream(tiles / "tiles.json") << text; }

    std::unique_ptr<TiledPicture> Open(std::size_t memoryBound = TiledPicture::kDefaultMemoryBound,
                                       std::size_t memoryCap = TiledPicture::kMemoryCap)
    {
        SurfacePtr base(IMG_Load((folder / "plan.png").c_str()));
        auto opened = TiledPicture::Open(screen->renderer(), tiles.string(), std::move(base), true,
                                         kDefaultMaxPicturePixels, memoryBound, memoryCap);
        EXPECT_TRUE(opened.ok()) << opened.error().ToString();
        return opened ? std::move(opened.value()) : nullptr;
    }

    // Draws the picture `density` screen pixels a picture pixel wide with its corner at (x, y),
    // settled unless asked not to.
    static void Draw(TiledPicture& picture, float density, float x, float y, bool settled = true)
    {
        picture.Draw(ui::Affine{density, 0, 0, density, x, y}, kWidth, kHeight, kWhite,
                     {0, 0, kScreenWidth, kScreenHeight}, settled);
    }
    // Draws frames as a window would until the picture shows the level its zoom needs, every tile
    // sharp (within 10 s); how many.
    static int DrawUntilSharp(TiledPicture& picture, float density, float x, float y)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        int frames = 0;
        do {
            if (frames > 0 && !picture.WantsDrawing()) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            Draw(picture, density, x, y, false);
            picture.EndFrame();
            ++frames;
        } while ((picture.pending() || picture.roughTiles() > 0) &&
                 std::chrono::steady_clock::now() < deadline);
        return frames;
    }
    std::vector<Uint32> ScreenPixels() const
    {
        std::vector<Uint32> pixels;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const SDL_Color c = screen->PixelAt(x, y);
                pixels.push_back(Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b);
            }
        }
        return pixels;
    }
};

struct Placement
{
    const char* name;
    float density;
    float x, y;
    int level;
};

class TiledPictureAtLevelScale : public TiledPictureTest, public ::testing::WithParamInterface<Placement>
{
};

// Drawn at a level's own scale, every screen pixel is that level's pixel, one to one: no seam at
// the tiles' edges, nothing moved.
TEST_P(TiledPictureAtLevelScale, EveryScreenPixelIsTheLevelsPixel)
{
    const Placement& at = GetParam();
    auto picture = Open();
    ASSERT_TRUE(picture);
    SDL_SetRenderDrawColor(screen->renderer(), 0, 0, 0, 255);
    SDL_RenderClear(screen->renderer());
    Draw(*picture, at.density, at.x, at.y);
    EXPECT_EQ(picture->levelDrawn(), at.level);
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const int px = x - int(at.x);
            const int py = y - int(at.y);
            const bool inside = px >= 0 && py >= 0 && px < kWidth * at.density && py < kHeight * at.density;
            const SDL_Color want = inside ? Coded(px, py, at.level) : SDL_Color{0, 0, 0, 255};
            const SDL_Color got = screen->PixelAt(x, y);
            wrong += got.r != want.r || got.g != want.g || got.b != want.b;
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Placements, TiledPictureAtLevelScale,
                         ::testing::Values(Placement{"ThePictureItself", 1, 10, 20, 0},
                                           Placement{"TwiceAtTheTopLeft", 2, 0, 0, 1},
                                           Placement{"TwiceAcrossTileEdges", 2, -200, -250, 1},
                                           Placement{"ThreeTimesNearTheBottomRight", 3, -950, -700, 2},
                                           Placement{"ThreeTimesPartlyOnTheScreen", 3, 100, -800, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TiledPictureTest, TheNearestLevelShowsAndOnlyTilesOnTheScreenAreMadeAndRead)
{
    struct Case
    {
        float density;
        int level;
    };
    for (Case c : {Case{1.3f, 0}, Case{1.5f, 1}, Case{2.4f, 1}, Case{2.5f, 2}, Case{5, 2}}) {
        auto picture = Open();
        Draw(*picture, c.density, 0, 0);
        EXPECT_EQ(picture->levelDrawn(), c.level) << c.density;
    }

    // Three times: the screen shows level pixels 500-819 x 400-639, in screen tiles 1-3 x 1-2 of
    // 256 pixels and level tiles 1-3 x 1-2.
    auto picture = Open();
    const std::size_t base = kOwnBytes;
    EXPECT_EQ(picture->bytes(), base);
    Draw(*picture, 3, -500, -400);
    EXPECT_EQ(picture->tilesDrawn(), 6);
    const std::size_t tile = std::size_t(kLevelTile) * kLevelTile * 4;
    const std::size_t screenTile = std::size_t(TiledPicture::kScreenTile) * TiledPicture::kScreenTile * 4;
    EXPECT_EQ(picture->bytes(), base + 6 * tile + 6 * screenTile);
    picture->EndFrame();

    // Off the screen nothing is drawn, made or read.
    auto away = Open();
    Draw(*away, 3, 400, 0);
    Draw(*away, 3, -1300, 0);
    EXPECT_EQ(away->tilesDrawn(), 0);
    EXPECT_EQ(away->bytes(), base);
}

// The bound asked for holds where it is above what the screen needs about a level change (here
// 15 level tiles, 12 screen tiles, the picture and its overview: 7.7 MB); below that, it rises to
// it. Either way a pan over the whole of the largest level (10.5 MB with its screen tiles) keeps
// within it.
TEST_F(TiledPictureTest, PanningKeepsWithinTheMemoryBound)
{
    const std::size_t base = kOwnBytes;
    const std::size_t tile = std::size_t(kLevelTile) * kLevelTile * 4;
    const std::size_t need = base + 27 * tile;
    for (std::size_t asked : {base + 5 * tile, base + 30 * tile}) {
        SCOPED_TRACE(asked);
        auto picture = Open(asked);
        for (int x = 0; x >= -880; x -= 40) {
            Draw(*picture, 3, float(x), float(x) / 2);
            EXPECT_GT(picture->tilesDrawn(), 0);
            picture->EndFrame();
            EXPECT_EQ(picture->memoryBound(), std::max(asked, need));
            EXPECT_LE(picture->bytes(), picture->memoryBound()) << x;
        }
        // Back to the start: drawn again, as it was.
        Draw(*picture, 3, 0, 0);
        EXPECT_EQ(screen->PixelAt(100, 100).r, Coded(100, 100, 2).r);
    }
}

// The bound follows the views drawn lately: once only a small part of the picture shows for good
// (here 64 x 64 screen pixels, one level tile and one screen tile at most), it falls to what that
// needs, and the tiles beyond it go; the whole screen drawn again raises it again.
TEST_F(TiledPictureTest, TheMemoryBoundFollowsTheViewsDrawnLately)
{
    const std::size_t base = kOwnBytes;
    auto picture = Open(base);
    auto frame = [&](const SDL_Rect& clip) {
        picture->Draw(ui::Affine{3, 0, 0, 3, -500, -400}, kWidth, kHeight, kWhite, clip, true);
        picture->EndFrame();
    };
    const SDL_Rect whole{0, 0, kScreenWidth, kScreenHeight};
    frame(whole);
    const std::size_t large = picture->memoryBound();
    EXPECT_GT(large, base + 10 * std::size_t(kLevelTile) * kLevelTile * 4);
    int frames = 1;
    while (picture->memoryBound() == large && frames <= 2 * TiledPicture::kViewFrames) {
        frame({0, 0, 64, 64});
        ++frames;
    }
    EXPECT_GE(frames, TiledPicture::kViewFrames);
    EXPECT_LE(frames, 2 * TiledPicture::kViewFrames + 1);
    // The small view at a level change: four level tiles of each level, two views of four screen
    // tiles, the picture and its overview.
    const std::size_t tile = std::size_t(kLevelTile) * kLevelTile * 4;
    EXPECT_EQ(picture->memoryBound(), base + 16 * tile);
    frame({0, 0, 64, 64});
    EXPECT_LE(picture->bytes(), picture->memoryBound());
    EXPECT_EQ(screen->PixelAt(10, 10).r, Coded(510, 410, 2).r);
    frame(whole);
    EXPECT_EQ(picture->memoryBound(), large);
}

// Where the bound cannot hold the tiles of both levels under the view (a screen larger than the
// memory allowed is made for), a pinch to and fro across the change from one level to the next,
// panning, keeps the coarser level instead of reading the sharper one only to drop it and read it
// again on the way back; once the size rests, the level it needs shows.
TEST_F(TiledPictureTest, APinchWhereTheBoundHoldsOneLevelReadsNoTileTwice)
{
    const std::size_t tile = std::size_t(kLevelTile) * kLevelTile * 4;
    // Beside two views of six screen tiles, the picture and its overview: room for about seven level
    // tiles, the most one level needs under these views, and not for the tiles of both.
    auto picture = Open(0, kOwnBytes + 20 * tile);
    // Centred and panned to and fro, a new size each frame, drawn again slightly larger while the
    // readers are at work.
    float grow = 0;
    auto frame = [&](float density, float dx) {
        density += grow;
        grow += 1e-4f;
        Draw(*picture, density, kScreenWidth / 2.f - kWidth / 2.f * density + dx,
             kScreenHeight / 2.f - kHeight / 2.f * density, false);
        picture->EndFrame();
    };
    // The tiles read in the second and third rounds of a pinch from `from` to `to` and back.
    auto pinch = [&](float from, float to) {
        int reads = 0;
        for (int round = 0; round < 3; ++round) {
            const int before = picture->tilesRead();
            for (int step = 0; step <= 12; ++step) {
                const float density = from + (to - from) * float(step <= 6 ? step : 12 - step) / 6;
                const float dx = float(step % 3 - 1) * 100;
                frame(density, dx);
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                while (picture->pending() && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(1ms);
                    frame(density, dx);
                }
                EXPECT_EQ(picture->levelDrawn(), 1) << density << " round " << round;
                EXPECT_LE(picture->bytes(), picture->memoryBound()) << density;
            }
            reads += round > 0 ? picture->tilesRead() - before : 0;
        }
        return reads;
    };
    auto rest = [&](float density) {
        DrawUntilSharp(*picture, density, kScreenWidth / 2.f - kWidth / 2.f * density,
                       kScreenHeight / 2.f - kHeight / 2.f * density);
        return picture->levelDrawn();
    };
    EXPECT_EQ(rest(2.2f), 1);
    EXPECT_EQ(pinch(2.2f, 2.8f), 0);
    EXPECT_EQ(rest(2.8f), 2);
    // Down to the coarser level, which then stays.
    picture->Draw(ui::Affine{2.2f, 0, 0, 2.2f, kScreenWidth / 2.f - kWidth * 1.1f, 0}, kWidth, kHeight,
                  kWhite, {0, 0, kScreenWidth, kScreenHeight}, false);
    picture->EndFrame();
    EXPECT_EQ(pinch(2.2f, 2.8f), 0);
    EXPECT_EQ(rest(2.8f), 2);
}

// A fast pan while the readers are behind (every tile of the level a pipe, answered only once the
// pan is over): the reads asked for by frames that no longer need them are dropped, so only the
// tiles being read and those of the final view are read, and that view then shows sharp.
TEST_F(TiledPictureTest, AFastPanReadsOnlyTheTilesNearItsFinalView)
{
    // Each tile's file moved aside, a pipe in its place.
    std::vector<std::string> pipes;
    for (int row = 0; row * kLevelTile < 3 * kHeight; ++row) {
        for (int column = 0; column * kLevelTile < 3 * kWidth; ++column) {
            const std::string file = TileFile(3, column, row);
            std::filesystem::rename(file, file + ".kept");
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
            pipes.push_back(file);
        }
    }
    std::atomic<bool> answer{false};
    std::atomic<bool> stop{false};
    // Once the pan is over, a pipe opened for reading gets the tile's file in its place (for the
    // decoder, which seeks) and its first bytes (for the size read through the pipe).
    std::thread writer([&] {
        sigset_t broken;
        sigemptyset(&broken);
        sigaddset(&broken, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &broken, nullptr);  // a reader closing early is no fault here
        std::vector<bool> answered(pipes.size());
        while (!stop) {
            std::this_thread::sleep_for(1ms);
            for (std::size_t i = 0; i < pipes.size() && answer; ++i) {
                const int end = answered[i] ? -1 : open(pipes[i].c_str(), O_WRONLY | O_NONBLOCK);
                if (end < 0) {
                    continue;
                }
                answered[i] = true;
                std::filesystem::rename(pipes[i] + ".kept", pipes[i]);
                std::ifstream in(pipes[i], std::ios::binary);
                const std::string bytes(std::istreambuf_iterator<char>(in), {});
                fcntl(end, F_SETFL, 0);
                for (std::size_t written = 0; written < bytes.size();) {
                    const ssize_t n = write(end, bytes.data() + written, bytes.size() - written);
                    if (n <= 0) {
                        break;
                    }
                    written += std::size_t(n);
                }
                close(end);
            }
        }
    });
    {
        auto picture = Open();
        // Three times the size, from the top left to the bottom right corner in 12 frames.
        for (int step = 0; step <= 11; ++step) {
            Draw(*picture, 3, -80.f * float(step), -60.f * float(step), false);
            picture->EndFrame();
        }
        EXPECT_EQ(picture->tilesRead(), 0);
        answer = true;
        DrawUntilSharp(*picture, 3, -880, -660);
        EXPECT_EQ(picture->levelDrawn(), 2);
        EXPECT_EQ(screen->PixelAt(300, 200).r, Coded(880 + 300, 660 + 200, 2).r);
        // Reads still under way (none should be) are taken too.
        for (int frame = 0; frame < 30; ++frame) {
            std::this_thread::sleep_for(10ms);
            Draw(*picture, 3, -880, -660, false);
            picture->EndFrame();
        }
        // The final view shows level pixels 880-1199 x 660-899: level tiles 3-4 x 2-3.
        EXPECT_LE(picture->tilesRead(), TiledPicture::kReaders + 4);
    }
    stop = true;
    writer.join();
}

// The readers run below the frame thread's priority: the frame thread keeps its own.
TEST_F(TiledPictureTest, TheReadersRunBelowTheFrameThreadsPriority)
{
    auto picture = Open();
    Draw(*picture, 3, -500, -400, false);  // starts the readers
    auto nice = [](const std::filesystem::path& task) {
        std::ifstream in(task / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));  // after the thread's name
        std::string field;
        for (int i = 3; i <= 19; ++i) {  // the 19th field is the nice value
            fields >> field;
        }
        return std::stoi(field);
    };
    // Each reader lowers its own priority once it runs (within 10 s).
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int lowered = 0;
    while (lowered < TiledPicture::kReaders && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
        lowered = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            lowered += nice(task.path()) == getpriority(PRIO_PROCESS, 0) + TiledPicture::kReaderNiceness;
        }
    }
    EXPECT_EQ(lowered, TiledPicture::kReaders);
    EXPECT_EQ(nice(fmt::format("/proc/self/task/{}", gettid())), getpriority(PRIO_PROCESS, 0));
}

// A tile read that does not end (a pipe nobody writes to yet) holds no frame: the frames show the
// sharpest level read meanwhile, rough while the size is new, and say they wait. The pipe closed
// empty, its level is left out with one warning, and the next level shows once read.
TEST_F(TiledPictureTest, AFrameDoesNotWaitForTileReads)
{
    engine::CaptureLog log;
    const std::string pipe = TileFile(3, 2, 1);
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    auto picture = Open();
    std::atomic<bool> drawn{false};
    bool frameWaited = false;
    std::thread writer([&] {
        // Once the frame is drawn (or after 10 s, when it waited for the read), the pipe ends as
        // soon as its reader has it open.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!drawn && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        frameWaited = !drawn;
        deadline = std::chrono::steady_clock::now() + 10s;
        int end = -1;
        while ((end = open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        close(end);
    });
    Draw(*picture, 3, -500, -400, false);
    drawn = true;
    writer.join();
    EXPECT_FALSE(frameWaited);
    EXPECT_EQ(picture->levelDrawn(), 0);
    EXPECT_TRUE(picture->pending());
    EXPECT_EQ(picture->tilesDrawn(), 6);
    EXPECT_EQ(picture->roughTiles(), 6);
    picture->EndFrame();

    DrawUntilSharp(*picture, 3, -500, -400);
    EXPECT_EQ(picture->levelDrawn(), 1);
    EXPECT_EQ(log.CountContaining("Tiles of"), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("3x/2_1.png: an empty file"), 1) << log.Dump();
    EXPECT_EQ(screen->PixelAt(10, 10).b, 80);
}

// Drawn settled right after frames that pinched it through other sizes and levels (rough, while
// tiles were read), the picture is pixel for pixel what frames show once its tiles are read and
// the size rests; those frames then stop wanting to be drawn.
TEST_F(TiledPictureTest, ASettledDrawIsWhatTheFramesShowOnceTheyRest)
{
    struct Case
    {
        float density;
        float x, y;
        int level;
    };
    for (Case c : {Case{2.8f, -450, -350, 2}, Case{1.7f, -100, -60, 1}, Case{1.2f, 5, 7, 0}}) {
        SCOPED_TRACE(c.density);
        auto waited = Open();
        DrawUntilSharp(*waited, c.density, c.x, c.y);
        EXPECT_EQ(waited->levelDrawn(), c.level);
        EXPECT_FALSE(waited->WantsDrawing());
        const std::vector<Uint32> rested = ScreenPixels();

        auto pinched = Open();
        for (float density = 3; density > 1; density -= 0.25f) {
            Draw(*pinched, density, c.x * density / c.density, c.y * density / c.density, false);
            EXPECT_EQ(pinched->roughTiles(), pinched->tilesDrawn());
            pinched->EndFrame();
        }
        Draw(*pinched, c.density, c.x, c.y);
        EXPECT_EQ(pinched->levelDrawn(), c.level);
        EXPECT_EQ(pinched->roughTiles(), 0);
        EXPECT_TRUE(ScreenPixels() == rested);
    }
}

// A moving size far from the one the tiles were made for: a screen pixel shows the level pixel
// nearest to where it samples. Near it: the tiles made are stretched to it, none made. Resting: the
// two level pixels nearest mixed.
TEST_F(TiledPictureTest, AMovingSizeIsDrawnRoughOrStretchedAndSharpOnceItRests)
{
    auto picture = Open();
    Draw(*picture, 1.6f, 0, 0);  // the tiles of twice the size under the screen read
    picture->EndFrame();
    Draw(*picture, 2.4f, 0, 0);
    picture->EndFrame();
    // 1.6 screen pixels a picture pixel, too far to stretch: a screen pixel is 1.25 level pixels.
    Draw(*picture, 1.6f, 0, 0, false);
    EXPECT_EQ(picture->levelDrawn(), 1);
    EXPECT_EQ(picture->roughTiles(), 2);
    EXPECT_TRUE(picture->WantsDrawing());
    for (int x : {0, 1, 2, 3, 10, 77, 150, 200}) {
        const int nearest = int(std::lround((x + 0.5) * 1.25 - 0.5));
        EXPECT_EQ(screen->PixelAt(x, 5).r, Coded(nearest, 0, 1).r) << x;
    }
    picture->EndFrame();

    // 1.7: those tiles stretched.
    const std::size_t bytes = picture->bytes();
    Draw(*picture, 1.7f, 0, 0, false);
    EXPECT_EQ(picture->bytes(), bytes);
    EXPECT_EQ(picture->tilesDrawn(), 2);
    EXPECT_EQ(picture->roughTiles(), 2);
    const double step = 2 / 1.7;
    for (int x : {0, 1, 2, 3, 10, 77, 150, 190}) {
        EXPECT_NEAR(screen->PixelAt(x, 5).r, (x + 0.5) * step - 0.5, 2.0) << x;
    }
    picture->EndFrame();

    // Resting at 1.7: screen pixel 3 samples level pixel 3.62, red 3.62 mixed down to 3 (and not 4,
    // the nearest).
    Draw(*picture, 1.7f, 0, 0, false);
    EXPECT_EQ(picture->roughTiles(), 0);
    picture->EndFrame();
    EXPECT_FALSE(picture->WantsDrawing());
    EXPECT_EQ(screen->PixelAt(3, 5).r, 3);
}

TEST_F(TiledPictureTest, ABadTileLeavesItsLevelOutWithOneWarning)
{
    engine::CaptureLog log;
    std::ofstream(TileFile(3, 1, 1), std::ios::trunc) << "not a picture";
    // Settled, and in frames that do not wait for the reads.
    for (bool settled : {true, false}) {
        SCOPED_TRACE(settled);
        log.Clear();
        auto picture = Open();
        if (settled) {
            Draw(*picture, 3, -300, -300);
        } else {
            DrawUntilSharp(*picture, 3, -300, -300);
        }
        EXPECT_EQ(picture->levelDrawn(), 1);
        picture->EndFrame();
        Draw(*picture, 3, -300, -300, settled);
        EXPECT_EQ(picture->levelDrawn(), 1);
        EXPECT_EQ(log.CountContaining("Tiles of"), 1) << log.Dump();
        EXPECT_EQ(log.CountContaining("3x/1_1.png"), 1) << log.Dump();
        // Level 2 magnified by 1.5 still covers the screen.
        EXPECT_EQ(screen->PixelAt(300, 200).b, 80);
    }
}

struct BadList
{
    const char* name;
    const char* text;
    const char* message;
};

class TiledPictureBadList : public TiledPictureTest, public ::testing::WithParamInterface<BadList>
{
};

TEST_P(TiledPictureBadList, IsAnErrorNamingTheFileAndThePicturesShownWithoutThem)
{
    WriteList(GetParam().text);
    SurfacePtr base(IMG_Load((folder / "plan.png").c_str()));
    auto opened = TiledPicture::Open(screen->renderer(), tiles.string(), std::move(base), true,
                                     kDefaultMaxPicturePixels);
    ASSERT_FALSE(opened.ok());
    EXPECT_THAT(opened.error().ToString(), ::testing::HasSubstr("tiles.json"));
    EXPECT_THAT(opened.error().ToString(), ::testing::HasSubstr(GetParam().message));

    engine::CaptureLog log;
    PictureCache cache(screen->renderer(), {folder.string()});
    const Picture* picture = cache.Get("plan");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->tiled, nullptr);
    EXPECT_EQ(log.CountContaining("drawn without its tiles"), 1) << log.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TiledPictureBadList,
    ::testing::Values(BadList{"NotJson", "{\"width\": 400,", "syntax"},
                      BadList{"OtherSize", R"({"width": 401, "height": 300, "tile": 256, "levels": []})",
                              "not the picture's"},
                      BadList{"TileBeyondThePictureLimit",
                              R"({"width": 400, "height": 300, "tile": 5000, "levels": []})", "\"tile\""},
                      BadList{"NoLevels", R"({"width": 400, "height": 300, "tile": 256})", "\"levels\""},
                      BadList{"ScaleNotAbove", R"({"width": 400, "height": 300, "tile": 256,
                                     "levels": [{"scale": 2, "folder": "2x"}, {"scale": 2, "folder": "3x"}]})",
                              "\"scale\""},
                      BadList{"FolderOutside", R"({"width": 400, "height": 300, "tile": 256,
                                     "levels": [{"scale": 2, "folder": "../2x"}]})",
                              "\"folder\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Upright, the renderer draws a tiled picture from its tiles and never makes its whole texture;
// turned, it draws the whole texture, made then.
TEST_F(TiledPictureTest, TheRendererDrawsATiledPictureFromItsTilesOrTurnedWhole)
{
    PictureCache cache(screen->renderer(), {folder.string()});
    const Picture* picture = cache.Get("plan");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->tiled, nullptr);
    EXPECT_EQ(picture->texture, nullptr);
    EXPECT_EQ(picture->width, kWidth);
    const std::size_t base = std::size_t(kWidth) * kHeight * 4;

    FontLibrary& font = *fonts;
    TextLayout layout(font);
    TextTextures textures(screen->renderer(), font);
    UiRenderer renderer(screen->renderer(), layout, textures, cache);
    ui::Panel panel;
    panel.SetScreenSize(kScreenWidth, kScreenHeight);
    auto* box = panel.visualTree().Add(std::make_unique<ui::Element>("Plan"));
    box->style().SetPosition(ui::Position::Absolute);
    box->style().SetWidth(ui::Length::Px(kWidth));
    box->style().SetHeight(ui::Length::Px(kHeight));
    box->style().SetBackgroundImage(ui::Picture("plan"));
    // Three screen pixels a picture pixel, at the top left: the renderer wants to draw again,
    // unchanged as the panel is, once the level's tiles are read, and until its tiles are sharp.
    box->SetScale(3 / panel.scaleFactor());
    box->SetTransformOrigin({ui::Length::Px(0), ui::Length::Px(0), 0});
    panel.UpdateLayout();
    renderer.Draw(panel);
    EXPECT_EQ(picture->tiled->levelDrawn(), 0);
    EXPECT_EQ(picture->tiled->tilesDrawn(), 2);  // a 320 x 240 screen in 256-pixel tiles
    renderer.EndFrame();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int frames = 1;
    while ((picture->tiled->pending() || picture->tiled->roughTiles() > 0) &&
           std::chrono::steady_clock::now() < deadline) {
        if (!renderer.NeedsDrawing(panel)) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        renderer.Draw(panel);
        renderer.EndFrame();
        ++frames;
    }
    EXPECT_LE(frames, 4);
    EXPECT_FALSE(renderer.NeedsDrawing(panel));
    EXPECT_EQ(picture->tiled->levelDrawn(), 2);
    EXPECT_EQ(screen->PixelAt(100, 50).b, 160);
    // map.png's pixels and its overview, two level tiles and two screen tiles of 256 x 256 (and two
    // more, kept to be used again, that stood in for them while they were made): no whole texture.
    EXPECT_EQ(picture->tiled->bytes(), kOwnBytes + 6 * 256 * 256 * 4);

    // Turned a quarter, the picture's middle at the screen's middle.
    box->SetScale(1);
    box->SetRotate(90);
    box->SetTransformOrigin({});
    panel.UpdateLayout();
    const std::size_t before = picture->tiled->bytes();
    renderer.Draw(panel);
    EXPECT_EQ(picture->tiled->tilesDrawn(), 0);
    EXPECT_EQ(picture->tiled->bytes(), before + base);
    const ui::Vec2 middle = panel.PanelToScreenTopLeft(box->worldBound().center());
    EXPECT_EQ(screen->PixelAt(int(middle.x), int(middle.y)).b, 0);
}

struct TextureFailure
{
    const char* name;
    bool* fails;
    int goodFrames;  // drawn before it fails
};

class TiledPictureWithoutTextures : public TiledPictureTest,
                                    public ::testing::WithParamInterface<TextureFailure>
{
};

// Where screen tiles cannot be made, whether none ever could or those made so far cannot be made
// again sharp, every frame shows the picture drawn whole, and one warning says so.
TEST_P(TiledPictureWithoutTextures, IsDrawnWholeEveryFrameWithOneWarning)
{
    engine::CaptureLog log;
    PictureCache cache(screen->renderer(), {folder.string()});
    const Picture* picture = cache.Get("plan");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->tiled, nullptr);
    FontLibrary& font = *fonts;
    TextLayout layout(font);
    TextTextures textures(screen->renderer(), font);
    UiRenderer renderer(screen->renderer(), layout, textures, cache);
    ui::Panel panel;
    panel.SetScreenSize(kScreenWidth, kScreenHeight);
    auto* box = panel.visualTree().Add(std::make_unique<ui::Element>("Plan"));
    box->style().SetPosition(ui::Position::Absolute);
    box->style().SetWidth(ui::Length::Px(kWidth));
    box->style().SetHeight(ui::Length::Px(kHeight));
    box->style().SetBackgroundImage(ui::Picture("plan"));
    // A screen pixel a picture pixel, at the top left.
    box->SetScale(1 / panel.scaleFactor());
    box->SetTransformOrigin({ui::Length::Px(0), ui::Length::Px(0), 0});
    panel.UpdateLayout();

    struct Restore
    {
        bool& fails;
        ~Restore() { fails = false; }
    } restore{*GetParam().fails};
    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        *GetParam().fails = frame >= GetParam().goodFrames;
        renderer.Draw(panel);
        const SDL_Color shown = screen->PixelAt(100, 50);
        EXPECT_NEAR(shown.r, 100, 2);
        EXPECT_NEAR(shown.g, 50, 2);
        EXPECT_EQ(shown.b, 0);
        renderer.EndFrame();
    }
    EXPECT_EQ(picture->tiled->tilesDrawn(), 0);
    EXPECT_EQ(log.CountContaining("tiled picture"), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("Out of memory (a test)"), 1) << log.Dump();
}

INSTANTIATE_TEST_SUITE_P(Failures, TiledPictureWithoutTextures,
                         ::testing::Values(TextureFailure{"NoneCanBeCreated", &failing_textures::creation, 0},
                                           TextureFailure{"TheirPixelsCannotBeWrittenAgain",
                                                          &failing_textures::locks, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shipped plan as the map screen draws it, 2270 x 1920 panel pixels at a zoom, centred on a
// 1080 x 1920 headless screen; and the same drawn from map.png alone, as it was before the plan had
// its levels.
struct MapPlanTest : SdlFixture
{
    static constexpr int kWidth = 1080;
    static constexpr int kHeight = 1920;
    std::unique_ptr<HeadlessScreen> screen;
    std::optional<TextLayout> layout;
    std::optional<TextTextures> textures;

    void SetUp() override
    {
        SdlFixture::SetUp();
        screen = std::move(HeadlessScreen::Create(kWidth, kHeight).value());
        layout.emplace(*fonts);
        textures.emplace(screen->renderer(), *fonts);
        std::filesystem::create_directories(folder / "garden");
        std::filesystem::copy_file(std::filesystem::path(GARDEN_ASSETS_DIR) / "garden/map.png",
                                   folder / "garden/map.png");
    }

    // The plan as the map element on `panel`, at `zoom`.
    static ui::Element& AddMap(ui::Panel& panel)
    {
        panel.SetScreenSize(kWidth, kHeight);
        auto* map = panel.visualTree().Add(std::make_unique<ui::Element>("QuilloGardenMap"));
        map->style().SetPosition(ui::Position::Absolute);
        map->style().SetBackgroundImage(ui::Picture("garden/map"));
        return *map;
    }
    static void Zoom(ui::Panel& panel, ui::Element& map, float zoom)
    {
        auto& style = map.style();
        style.SetLeft(ui::Length::Px(kWidth / 2.f - 1135 * zoom));
        style.SetTop(ui::Length::Px(kHeight / 2.f - 960 * zoom));
        style.SetWidth(ui::Length::Px(2270 * zoom));
        style.SetHeight(ui::Length::Px(1920 * zoom));
        panel.UpdateLayout();
    }
    // The screen's green channel.
    std::vector<int> Green() const
    {
        std::vector<int> green(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                green[size_t(y) * kWidth + size_t(x)] = screen->PixelAt(x, y).g;
            }
        }
        return green;
    }
    // The screen's green channel after drawing the plan settled at `zoom` from `pictures`.
    std::vector<int> Draw(PictureCache& pictures, float zoom)
    {
        UiRenderer renderer(screen->renderer(), *layout, *textures, pictures);
        ui::Panel panel;
        Zoom(panel, AddMap(panel), zoom);
        renderer.Draw(panel, true);
        renderer.EndFrame();
        return Green();
    }
    std::vector<int> DrawShipped(float zoom)
    {
        PictureCache pictures(screen->renderer(), PictureCache::AssetFolders(GARDEN_ASSETS_DIR));
        return Draw(pictures, zoom);
    }
    std::vector<int> DrawFromMapPngAlone(float zoom)
    {
        PictureCache pictures(screen->renderer(), {folder.string()});
        return Draw(pictures, zoom);
    }
};

// The plan at its highest zoom (3) shows 2.84 screen pixels a pixel of map.png: drawn from
// map.png it is blurred; drawn from the plan's sharper level it is the plan drawn at that size.
TEST_F(MapPlanTest, AtTheHighestZoomTheMapIsThePlanDrawnAtThatSize)
{
    const std::vector<int> shipped = DrawShipped(3);
    const std::vector<int> blurred = DrawFromMapPngAlone(3);

    // The reference: the plan drawn three times its size (its level tiles, made from the plan's
    // SVG), the pixel nearest to each screen pixel's centre.
    const double density = 3 * 2270.0 / 2400;
    const double left = kWidth / 2.0 - 1135 * 3;
    const double top = kHeight / 2.0 - 960 * 3;
    const auto tiles = std::filesystem::path(GARDEN_ASSETS_DIR) / "garden/map.tiles/3x";
    std::map<std::pair<int, int>, SurfacePtr> read;
    auto levelPixel = [&](int x, int y) {
        SurfacePtr& tile = read[{x / 1024, y / 1024}];
        if (!tile) {
            const auto path = tiles / fmt::format("{}_{}.png", x / 1024, y / 1024);
            SurfacePtr file(IMG_Load(path.c_str()));
            if (!file) {
                // The level tiles are made by ./garden assets; without them there is nothing to compare.
                throw std::runtime_error(fmt::format("cannot read {}: {}", path.string(), IMG_GetError()));
            }
            tile.reset(SDL_ConvertSurfaceFormat(file.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        }
        const Uint32 pixel =
            static_cast<const Uint32*>(tile->pixels)[(y % 1024) * tile->pitch / 4 + x % 1024];
        return int((pixel >> 8) & 0xFF);
    };
    double shippedOff = 0;
    double blurredOff = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int want =
                levelPixel(int((x + 0.5 - left) / density * 3), int((y + 0.5 - top) / density * 3));
            shippedOff += std::abs(shipped[size_t(y) * kWidth + size_t(x)] - want);
            blurredOff += std::abs(blurred[size_t(y) * kWidth + size_t(x)] - want);
        }
    }
    const double pixels = double(kWidth) * kHeight;
    // Within a level of green a pixel on average; map.png magnified is about four times as far.
    EXPECT_LT(shippedOff / pixels, 1.0);
    EXPECT_GT(blurredOff / pixels, 3 * shippedOff / pixels);
}

// At the zoom the map starts at (1.1) the plan is map.png as it always was.
TEST_F(MapPlanTest, AtTheStartingZoomTheMapLooksAsBefore)
{
    const std::vector<int> shipped = DrawShipped(1.1f);
    const std::vector<int> before = DrawFromMapPngAlone(1.1f);
    double difference = 0;
    int far = 0;
    for (size_t i = 0; i < shipped.size(); ++i) {
        difference += std::abs(shipped[i] - before[i]);
        far += std::abs(shipped[i] - before[i]) > 24;
    }
    EXPECT_LT(difference / double(shipped.size()), 1.5);
    EXPECT_LT(far, int(shipped.size() / 1000));
}

// Pinched to and fro across a zoom where the level changes, and panned there, on a 1080 x 1920
// screen and on a standing 4K one (whose need, 247 MiB, the bound still holds): the tiles those
// frames need stay once read, so a second round reads none again and every frame shows the level
// its zoom needs, not a lower one.
TEST_F(MapPlanTest, AroundALevelChangeNoTileIsReadTwice)
{
    for (const SDL_Point size : {SDL_Point{kWidth, kHeight}, SDL_Point{2160, 3840}}) {
        const int width = size.x;
        const int height = size.y;
        SCOPED_TRACE(width);
        auto shown = HeadlessScreen::Create(width, height);
        ASSERT_TRUE(shown.ok()) << shown.error().ToString();
        PictureCache pictures(shown.value()->renderer(), PictureCache::AssetFolders(GARDEN_ASSETS_DIR));
        const Picture* plan = pictures.Get("garden/map");
        ASSERT_TRUE(plan && plan->tiled);
        TiledPicture& tiled = *plan->tiled;
        // Screen pixels a pixel of map.png (2400 x 2030), its middle panned dx from the screen's.
        auto frame = [&](float density, float dx) {
            const ui::Affine toScreen{
                density, 0, 0, density, width / 2.f - 1200 * density + dx, height / 2.f - 1015 * density};
            tiled.Draw(toScreen, 2400, 2030, {255, 255, 255, 255}, {0, 0, width, height});
            tiled.EndFrame();
        };
        // Around twice the size (from 1.41) and three times (from 2.45).
        for (const std::vector<float>& densities :
             {std::vector<float>{1.3f, 1.38f, 1.45f, 1.55f}, std::vector<float>{2.3f, 2.4f, 2.5f, 2.6f}}) {
            SCOPED_TRACE(densities.front());
            int reads = 0;
            for (int round = 0; round < 2; ++round) {
                for (float density : densities) {
                    for (float dx : {-120.f, 0.f, 120.f, 0.f}) {
                        frame(density, dx);
                        if (round == 0) {
                            const auto deadline = std::chrono::steady_clock::now() + 10s;
                            while (tiled.pending() && std::chrono::steady_clock::now() < deadline) {
                                std::this_thread::sleep_for(1ms);
                                frame(density, dx);
                            }
                        }
                        EXPECT_FALSE(tiled.pending()) << density << " " << dx << " round " << round;
                    }
                }
                if (round == 0) {
                    reads = tiled.tilesRead();
                }
            }
            EXPECT_GT(reads, 0);
            EXPECT_EQ(tiled.tilesRead(), reads);
        }
        EXPECT_LT(tiled.memoryBound(), TiledPicture::kMemoryCap);
    }
}

// A pinch from the starting zoom to twice it, drawn as a window draws it: each pinch frame is rough
// (a new size), makes a few tiles at most (the tiles before stretched under the rest) and does not
// wait for the sharper level's tiles; once the zoom rests, a few tiles a frame are resampled sharply,
// until the map is what a settled drawing shows.
TEST_F(MapPlanTest, APinchedMapIsSharpAgainOnceTheZoomRests)
{
    const std::vector<int> settled = DrawShipped(2);
    PictureCache pictures(screen->renderer(), PictureCache::AssetFolders(GARDEN_ASSETS_DIR));
    UiRenderer renderer(screen->renderer(), *layout, *textures, pictures);
    ui::Panel panel;
    ui::Element& map = AddMap(panel);
    const TiledPicture* tiled = nullptr;
    for (float zoom = 1.1f; zoom < 2.f; zoom += 0.1f) {
        Zoom(panel, map, zoom);
        renderer.Draw(panel);
        tiled = pictures.Get("garden/map")->tiled.get();
        ASSERT_NE(tiled, nullptr);
        EXPECT_EQ(tiled->roughTiles(), tiled->tilesDrawn());
        if (zoom > 1.1f) {
            EXPECT_LE(tiled->tilesMade(), TiledPicture::kRoughTilesPerFrame) << zoom;
        }
        renderer.EndFrame();
    }
    Zoom(panel, map, 2);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int sharp = 0;
    int frames = 0;
    do {
        if (!renderer.NeedsDrawing(panel)) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        renderer.Draw(panel);
        const int sharpNow = tiled->tilesDrawn() - tiled->roughTiles();
        EXPECT_LE(sharpNow, sharp + TiledPicture::kSharpTilesPerFrame);
        // The first frame at 2 is the pinch's last; then the zoom rests.
        EXPECT_LE(tiled->tilesMade(),
                  frames == 0 ? TiledPicture::kRoughTilesPerFrame : TiledPicture::kSharpTilesPerFrame);
        sharp = sharpNow;
        renderer.EndFrame();
        ++frames;
    } while ((tiled->pending() || tiled->roughTiles() > 0) && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(tiled->levelDrawn(), 1);
    EXPECT_GT(frames, 3);
    EXPECT_FALSE(renderer.NeedsDrawing(panel));
    EXPECT_TRUE(Green() == settled);
}

// A pinch out from twice the starting zoom, drawn as a window draws it: the edges each frame
// reveals beyond the tiles made for the size before are made a few a frame like the rest, the
// picture at half its size showing there meanwhile; once the zoom rests, the map is what a settled
// drawing shows.
TEST_F(MapPlanTest, APinchOutMakesAFewTilesAFrameAndShowsTheRestFromTheOverview)
{
    const std::vector<int> settled = DrawShipped(1.1f);
    PictureCache pictures(screen->renderer(), PictureCache::AssetFolders(GARDEN_ASSETS_DIR));
    UiRenderer renderer(screen->renderer(), *layout, *textures, pictures);
    ui::Panel panel;
    ui::Element& map = AddMap(panel);
    Zoom(panel, map, 2);
    renderer.Draw(panel, true);
    renderer.EndFrame();
    const TiledPicture& tiled = *pictures.Get("garden/map")->tiled;
    // What shows of the map: no pixel of the screen as it was before the frame (pure magenta).
    auto unpainted = [&] {
        int count = 0;
        for (int y = 0; y < kHeight; y += 7) {
            for (int x = 0; x < kWidth; x += 7) {
                const SDL_Color c = screen->PixelAt(x, y);
                count += c.r == 255 && c.g == 0 && c.b == 255;
            }
        }
        return count;
    };
    for (int step = 39; step >= 22; --step) {
        const float zoom = float(step) / 20;
        SCOPED_TRACE(zoom);
        Zoom(panel, map, zoom);
        SDL_SetRenderDrawColor(screen->renderer(), 255, 0, 255, 255);
        SDL_RenderClear(screen->renderer());
        renderer.Draw(panel);
        EXPECT_LE(tiled.tilesMade(), TiledPicture::kRoughTilesPerFrame);
        EXPECT_EQ(unpainted(), 0);
        renderer.EndFrame();
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int frames = 0;
    do {
        if (!renderer.NeedsDrawing(panel)) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        renderer.Draw(panel);
        EXPECT_LE(tiled.tilesMade(),
                  frames == 0 ? TiledPicture::kRoughTilesPerFrame : TiledPicture::kSharpTilesPerFrame);
        renderer.EndFrame();
        ++frames;
    } while ((tiled.pending() || tiled.roughTiles() > 0) && std::chrono::steady_clock::now() < deadline);
    EXPECT_FALSE(renderer.NeedsDrawing(panel));
    EXPECT_TRUE(Green() == settled);
}

}  // namespace
