// The desktop window on a private Xvfb server with no window manager, as kiosks often run: the
// fullscreen setting and F11 give the window the screen's size, and F11 again gives the window
// back. Skips only where Xvfb cannot start.
//
// A program of its own: opening a window makes SDL load Mesa's GL driver, which keeps a block
// from a one-time initialisation and is unloaded before the leak check; the sanitizer build is
// told so here, with the full stacks it needs to see whose block it is.
#include "backends/sdl/window_screen.h"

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

// An Xvfb server on a display it picks itself (-displayfd), so parallel runs never clash.
class XvfbServer
{
public:
    XvfbServer()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            _problem = "no pipe";
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              screen.c_str(), "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            _pid = 0;
            _problem = "Xvfb is not installed (Debian package xvfb)";
            close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        while (poll(&ready, 1, 10000) == 1) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            _problem = "Xvfb did not start";
            return;
        }
        _display = ":" + number;
    }
    ~XvfbServer()
    {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    const std::string& display() const { return _display; }
    const std::string& problem() const { return _problem; }

private:
    pid_t _pid = 0;
    std::string _display;
    std::string _problem;
};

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

class WindowScreenTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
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
        auto opened = WindowScreen::Open("Garden Guide test", 360, 640, fullscreen);
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().ToString());
        return opened.ok() ? std::move(opened.value()) : nullptr;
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

TEST_F(WindowScreenTest, FullscreenSettingTakesTheScreensSizeAndF11GivesTheWindow)
{
    auto screen = Open(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Reaches(*screen, kScreenWidth, kScreenHeight))
        << "the window is " << screen->width() << " x " << screen->height();
    PressF11();
    EXPECT_TRUE(Reaches(*screen, 360, 640))
        << "the window is " << screen->width() << " x " << screen->height();
}

TEST_F(WindowScreenTest, F11SwitchesToTheScreensSizeAndBack)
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

}  // namespace
}  // namespace backends::sdl
