/*
 * Draws through an SDL renderer with the video subsystem down, then checks the picture by reading
 * pixels back and by loading the saved image. Creating a screen and saving a shot report failure
 * in their result, so the tests check ok() before they use a screen. The last test pumps events
 * into a sink that ignores them, to see how a signal ends the run.
 */
#include "backends/sdl/headless_screen.h"

#include "backends/sdl/sdl_handles.h"

#include "sdl_fixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <csignal>
#include <fstream>

using namespace backends::sdl;

namespace {

using HeadlessScreenTest = SdlFixture;

TEST_F(HeadlessScreenTest, DrawsWithoutADisplayAndSavesWhatItDrew)
{
    // The test ends with the same check, which only proves something if video was down at the
    // start.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    auto screen = HeadlessScreen::Create(90, 160);
    ASSERT_TRUE(screen.ok()) << screen.error().ToString();
    SDL_Renderer* renderer = screen.value()->renderer();
    SDL_SetRenderDrawColor(renderer, 10, 120, 40, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 250, 250, 0, 255);
    SDL_Rect box{20, 30, 10, 10};
    SDL_RenderFillRect(renderer, &box);

    // The box covers x 20 to 29 and y 30 to 39, so (25, 35) is well inside it and (5, 5) shows the
    // clear colour.
    SDL_Color inside = screen.value()->PixelAt(25, 35);
    SDL_Color outside = screen.value()->PixelAt(5, 5);
    EXPECT_EQ((std::array{inside.r, inside.g, inside.b}), (std::array<Uint8, 3>{250, 250, 0}));
    EXPECT_EQ((std::array{outside.r, outside.g, outside.b}), (std::array<Uint8, 3>{10, 120, 40}));

    std::string file = (folder / "shots/frame.png").string();
    ASSERT_TRUE(screen.value()->SaveScreenshot(file).ok());
    SurfacePtr saved(IMG_Load(file.c_str()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->w, 90);
    EXPECT_EQ(saved->h, 160);
    // The loaded surface may have another pixel layout. ABGR8888 puts the bytes in memory as R, G,
    // B, A on a little-endian machine.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(saved.get(), SDL_PIXELFORMAT_ABGR8888, 0));
    // Rows are stepped by pitch, in bytes, because a row may be padded beyond 90 * 4.
    const Uint8* pixel = static_cast<const Uint8*>(rgba->pixels) + 35 * rgba->pitch + 25 * 4;
    EXPECT_EQ((std::array{pixel[0], pixel[1], pixel[2], pixel[3]}), (std::array<Uint8, 4>{250, 250, 0, 255}));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(HeadlessScreenTest, BadSizeOrUnwritableFileIsAnError)
{
    EXPECT_FALSE(HeadlessScreen::Create(0, 100).ok());
    auto screen = HeadlessScreen::Create(8, 8);
    ASSERT_TRUE(screen.ok());
    // A plain file stands where the path needs a folder, so the save fails whatever the user's
    // permissions are.
    std::ofstream(folder / "file") << "x";
    auto saved = screen.value()->SaveScreenshot((folder / "file/shot.png").string());
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().where, (folder / "file/shot.png").string());
}

// A stopped run ends as a closed window does: the next events say so, for either signal.
TEST_F(HeadlessScreenTest, SigintOrSigtermEndsTheRun)
{
    struct NoInput : InputSink
    {
        void FingerDown(int, float, float) override {}
        void FingerMove(int, float, float) override {}
        void FingerUp(int, float, float) override {}
        void KeyDown(ui::KeyCode) override {}
        void TextInput(std::string_view) override {}
        void Scroll(float, float, float, float) override {}
    } input;
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // Each signal gets a new screen, and its first pump must return true, so a stop from
        // SIGINT must not carry over into the SIGTERM round.
        auto screen = HeadlessScreen::Create(90, 160);
        ASSERT_TRUE(screen.ok()) << screen.error().ToString();
        EXPECT_TRUE(screen.value()->PumpEvents(input, 0.02));
        // raise returns only after the handler has run, so the very next pump must already report
        // the stop.
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_FALSE(screen.value()->PumpEvents(input, 0.02));
    }
}

}  // namespace
