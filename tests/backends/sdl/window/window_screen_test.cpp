// The desktop window on a private Xvfb server with no window manager, as kiosks often run: the
// fullscreen setting and F11 give the window the screen's size, and F11 again gives the window
// back, drawn by SDL's software renderer or the GPU's (Mesa's software OpenGL on Xvfb). Skips only
// where Xvfb cannot start.
//
// A program of its own: opening a window makes SDL load Mesa's GL driver, which keeps a block
// from a one-time initialisation and is unloaded before the leak check; the sanitizer build is
// told so here, with the full stacks it needs to see whose block it is.
#include "backends/sdl/window_screen.h"

#include "support/xvfb_server.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

extern char** environ;

extern "C" const char* __lsan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX_mesa.so\n";
}

namespace backends::sdl {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

class NoInput : public InputSink
{
public:
    void FingerDown(int, float, float) override {}
    void FingerMove(int, float, float) override {}
    void FingerUp(int, float, float) override {}
    void KeyDown(ui::KeyCode) override {}
    void TextInput(std::string_view) override {}
    void Scroll(float, float, float, float) override {}
};

class WindowScreenTest : public ::testing::TestWithParam<Renderer>
{
protected:
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(kScreenWidth, kScreenHeight); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        if (!server->problem().empty()) {
            GTEST_SKIP() << server->problem();
        }
        setenv("DISPLAY", server->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }

    std::unique_ptr<WindowScreen> Open(bool fullscreen)
    {
        auto opened = WindowScreen::Open("Garden Guide test", 360, 640, fullscreen, GetParam());
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().ToString());
        if (!opened.ok()) {
            return nullptr;
        }
        if (GetParam() == Renderer::Software) {
            EXPECT_TRUE(opened.value()->software());
        }
        return std::move(opened.value());
    }

    // Frames until the window has the size or a second has passed; whether it has it.
    bool Reaches(WindowScreen& screen, int width, int height)
    {
        for (int frame = 0; frame < 60; ++frame) {
            screen.PumpEvents(input, 1.0 / 60);
            if (screen.width() == width && screen.height() == height) {
                return true;
            }
            screen.WaitForNextFrame(false);
        }
        return false;
    }

    void PressF11()
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_F11;
        event.key.keysym.scancode = SDL_SCANCODE_F11;
        SDL_PushEvent(&event);
    }

    static std::unique_ptr<XvfbServer> server;
    NoInput input;
};

std::unique_ptr<XvfbServer> WindowScreenTest::server;

TEST_P(WindowScreenTest, FullscreenSettingTakesTheScreensSizeAndF11GivesTheWindow)
{
    auto screen = Open(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Reaches(*screen, kScreenWidth, kScreenHeight))
        << "the window is " << screen->width() << " x " << screen->height();
    PressF11();
    EXPECT_TRUE(Reaches(*screen, 360, 640))
        << "the window is " << screen->width() << " x " << screen->height();
}

TEST_P(WindowScreenTest, F11SwitchesToTheScreensSizeAndBack)
{
    auto screen = Open(false);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Reaches(*screen, 360, 640))
        << "the window is " << screen->width() << " x " << screen->height();
    PressF11();
    EXPECT_TRUE(Reaches(*screen, kScreenWidth, kScreenHeight))
        << "the window is " << screen->width() << " x " << screen->height();
    PressF11();
    EXPECT_TRUE(Reaches(*screen, 360, 640))
        << "the window is " << screen->width() << " x " << screen->height();
}

const char* NameOf(Renderer renderer)
{
    return renderer == Renderer::Software ? "Software" : renderer == Renderer::Gpu ? "Gpu" : "Auto";
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowScreenTest, ::testing::Values(Renderer::Software, Renderer::Gpu),
                         [](const auto& info) { return NameOf(info.param); });

TEST(RendererNamedTest, NamesTheThreeChoicesOnly)
{
    EXPECT_EQ(RendererNamed("auto"), Renderer::Auto);
    EXPECT_EQ(RendererNamed("gpu"), Renderer::Gpu);
    EXPECT_EQ(RendererNamed("software"), Renderer::Software);
    for (const char* other : {"", "Software", "opengl", "software "}) {
        EXPECT_EQ(RendererNamed(other), std::nullopt) << other;
    }
}

}  // namespace

void PrintTo(Renderer renderer, std::ostream* out)
{
    *out << NameOf(renderer);
}

}  // namespace backends::sdl
