// The in-app browser's window as the app sees it, with small stand-in programs for the window:
// what travels on its standard input, when Closed is raised, and what happens when no window
// comes. The real window is tested in tests/apps/garden-browser.
#include "backends/linux/window_in_app_browser.h"

#include "backends/sim/recording_browser.h"
#include "platform/engine/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using namespace backends::linux;

namespace {

// The token value is what the tests look for in the log: the window must get this address whole,
// while the log may show it only with the token replaced by <token>.
constexpr const char* kSignedIn = "https://garden.test/mtours/?mo_jwt_token=eyJ.secret.sig";

// Reads the whole file, line ends included. A file that cannot be opened reads as an empty string,
// without an error.
std::string Contents(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test keeps its browser in a local variable, which is destroyed before these members. The
// Closed handler counts into the fixture, so a browser must not outlive it.
class WindowInAppBrowserTest : public ::testing::Test
{
protected:
    // A stand-in window: a shell script that keeps its arguments and first request in files
    // and then runs `body`.
    std::string Program(const std::string& body)
    {
        const auto program = temp / "fake-garden-browser";
        // The script blocks in its first read until the app has sent a request, so whatever `body`
        // prints comes after that request. `IFS=` and `-r` keep blanks and backslashes of the JSON
        // line as they were sent. The process id is written first, which lets a test check later
        // whether the program is still there.
        std::ofstream(program) << "#!/bin/sh\necho $$ > '" << (temp / "pid").string()
                               << "'\nprintf '%s' \"$*\" > '" << (temp / "args").string()
                               << "'\nIFS= read -r line\nprintf '%s\\n' \"$line\" > '"
                               << (temp / "request").string() << "'\n"
                               << body << "\n";
        // Without the execute bit the script could not be started as a program.
        chmod(program.c_str(), 0755);
        return program.string();
    }

    std::unique_ptr<WindowInAppBrowser> Browser(const std::string& program)
    {
        // The page's site (host and certificate file) and the data folder are given here once; the
        // window learns them from the request, as the first test checks.
        auto browser = std::make_unique<WindowInAppBrowser>(
            WindowInAppBrowser::Settings{program, {"garden.test", "/etc/garden/ca.pem"}, temp / "data"},
            external, record);
        browser->Closed.Add([this] { ++closed; });
        return browser;
    }

    // Device phases until the window's program ended (at most 10 s).
    void UntilEnded(WindowInAppBrowser& browser)
    {
        // Running into the limit is no failure in itself: the loop just stops, and the
        // expectations after it show what is missing. The steady clock does not jump when the
        // system time is set.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (browser.running() && std::chrono::steady_clock::now() < end) {
            browser.Deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A few more phases after the end, so that events or a second Closed still waiting would
        // come out before the test counts them.
        for (int settle = 0; settle < 3; ++settle) {
            browser.Deliver();
        }
    }

    // Values that the first test finds again in the request, to show that the options cross over
    // to the window's program.
    devices::BrowserOptions SignOptions()
    {
        devices::BrowserOptions options;
        options.backButtonText = "< BACK TO MAP";
        options.portraitLock = true;
        return options;
    }

    TempDir temp;
    engine::CaptureLog log;
    devices::ActionRecord record;
    backends::sim::RecordingBrowser external{record};
    int closed = 0;
};

// The script prints three events and then ends with status 0, the ordinary course of a window.
// Closed may be raised for the event or for the program's end, but not for both.
TEST_F(WindowInAppBrowserTest, PageTravelsOnStandardInputAndClosingIsRaisedOnce)
{
    auto browser =
        Browser(Program("echo '{\"event\":\"shown\"}'\necho '{\"event\":\"loaded\",\"title\":\"Tours\"}'\n"
                        "echo '{\"event\":\"closed\"}'"));
    browser->Open(kSignedIn, SignOptions());
    EXPECT_TRUE(browser->running());
    UntilEnded(*browser);

    EXPECT_FALSE(browser->running());
    EXPECT_EQ(closed, 1);
    // Other processes can read a program's command line in the process list, so a token there
    // would be exposed. Standard input is not visible that way.
    EXPECT_EQ(Contents(temp / "args"), "") << "nothing on the command line";
    auto request = devices::ParseBrowserRequest(Contents(temp / "request"));
    ASSERT_TRUE(request.ok()) << request.error().message;
    const auto& page = std::get<devices::OpenPage>(request.value());
    EXPECT_EQ(page.url, kSignedIn);
    EXPECT_EQ(page.options.backButtonText, "< BACK TO MAP");
    EXPECT_TRUE(page.options.portraitLock);
    EXPECT_EQ(page.site.host, "garden.test");
    EXPECT_EQ(page.site.caFile, "/etc/garden/ca.pem");
    EXPECT_EQ(page.dataFolder, (temp / "data").string());
    // One entry for each line the script printed, in order, so index 1 is the "loaded" event.
    ASSERT_EQ(browser->events().size(), 3u);
    EXPECT_EQ(browser->events()[1]["title"], "Tours");
    EXPECT_TRUE(external.opened().empty());
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0) << log.Dump();
    EXPECT_TRUE(log.Has("In-app browser: https://garden.test/mtours/?mo_jwt_token=<token>")) << log.Dump();
    EXPECT_TRUE(log.Has("In-app browser: closed")) << log.Dump();
    EXPECT_EQ(log.CountContaining("eyJ.secret"), 0) << log.Dump();
    // The program has been reaped: no zombie is left.
    const pid_t pid = std::stoi(Contents(temp / "pid"));
    // Signal 0 sends nothing and only asks whether the process exists. A zombie still exists until
    // its parent waits for it, so a failing call shows that it was waited for.
    EXPECT_NE(kill(pid, 0), 0);
}

// The script reads the request and exits without a "shown" event. The first page is then handed
// over, and the browser remembers the failure: the second Open starts no program and adds no
// second warning.
TEST_F(WindowInAppBrowserTest, WindowThatNeverShowsHandsThePageToTheExternalBrowserWithOneWarning)
{
    auto browser = Browser(Program("exit 1"));
    browser->Open(kSignedIn, SignOptions());
    UntilEnded(*browser);
    browser->Open("https://garden.test/mevents/", SignOptions());  // straight to the external browser

    // No window was ever seen, so there is nothing whose closing could be reported.
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(external.opened(), (std::vector<std::string>{kSignedIn, "https://garden.test/mevents/"}));
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1) << log.Dump();
    EXPECT_TRUE(
        log.Has("In-app browser: " + (temp / "fake-garden-browser").string() +
                " ended before its window showed (exit status 1); pages open in the external browser"))
        << log.Dump();
    EXPECT_FALSE(browser->running());
}

TEST_F(WindowInAppBrowserTest, MissingProgramHandsThePageToTheExternalBrowser)
{
    auto browser = Browser((temp / "no-such-program").string());
    EXPECT_FALSE(WindowInAppBrowser::Available((temp / "no-such-program").string()));
    // No Deliver follows: a program that cannot be started is noticed within Open, which hands the
    // page over at once.
    browser->Open(kSignedIn, SignOptions());
    EXPECT_EQ(external.opened(), std::vector<std::string>{kSignedIn});
    EXPECT_EQ(log.CountContaining("In-app browser: cannot run"), 1) << log.Dump();
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1) << log.Dump();
}

// A refused address goes nowhere, not even to the external browser, and starts no program. Each of
// the five gives its own log entry, and the refusal too must hide the token.
TEST_F(WindowInAppBrowserTest, OnlyHttpsAddressesAreOpened)
{
    auto browser = Browser(Program("echo '{\"event\":\"shown\"}'"));
    for (const char* url : {"http://garden.test/mtours/?mo_jwt_token=eyJ.secret.sig", "file:///etc/passwd",
                            "javascript:alert(1)", "ftp://garden.test/", "garden.test/mtours/"}) {
        browser->Open(url, SignOptions());
    }
    EXPECT_FALSE(browser->running());
    EXPECT_TRUE(external.opened().empty());
    EXPECT_EQ(log.CountContaining("only https addresses are opened"), 5) << log.Dump();
    EXPECT_TRUE(
        log.Has("In-app browser: refused http://garden.test/mtours/?mo_jwt_token=<token>: only https "
                "addresses are opened"))
        << log.Dump();
    EXPECT_EQ(log.CountContaining("eyJ.secret"), 0) << log.Dump();
}

TEST_F(WindowInAppBrowserTest, WindowEndingWithoutClosingIsAWarningAndStillClosed)
{
    // `$$` is the shell's own process id, so the script kills itself after showing, before any
    // "closed" event. The app must still hear Closed, or it would go on waiting for a window that
    // is gone.
    auto browser = Browser(Program("echo '{\"event\":\"shown\"}'\nkill -9 $$"));
    browser->Open(kSignedIn, SignOptions());
    UntilEnded(*browser);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(log.CountContaining("In-app browser: the window ended unexpectedly (signal Killed)"), 1)
        << log.Dump();
    EXPECT_TRUE(external.opened().empty());
}

// The "closed" event has already raised Closed when status 23 arrives; the failure is logged but
// must not raise it again.
TEST_F(WindowInAppBrowserTest, WindowFailingAfterItClosedIsAWarning)
{
    auto browser = Browser(Program("echo '{\"event\":\"shown\"}'\necho '{\"event\":\"closed\"}'\nexit 23"));
    browser->Open(kSignedIn, SignOptions());
    UntilEnded(*browser);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(log.CountContaining("In-app browser: the window ended with a failure (exit status 23)"), 1)
        << log.Dump();
}

TEST_F(WindowInAppBrowserTest, ASecondPageGoesToTheOpenWindow)
{
    // The second read waits for another line on the same standard input, and `>>` adds it to the
    // first request. Were a second program started instead, its own `>` would overwrite the file
    // and /mtours/ would be missing from it.
    auto browser =
        Browser(Program("echo '{\"event\":\"shown\"}'\nIFS= read -r second\nprintf '%s\\n' "
                        "\"$second\" >> '" +
                        (temp / "request").string() + "'\necho '{\"event\":\"closed\"}'"));
    browser->Open("https://garden.test/mtours/", SignOptions());
    browser->Deliver();
    browser->Open("https://garden.test/mevents/", SignOptions());
    UntilEnded(*browser);
    const std::string requests = Contents(temp / "request");
    EXPECT_NE(requests.find("/mtours/"), std::string::npos) << requests;
    EXPECT_NE(requests.find("/mevents/"), std::string::npos) << requests;
    EXPECT_EQ(closed, 1);
}

// No page is opened, so no program runs and the browser has to delete the folder itself, cookies
// included. A folder that is already gone counts as cleared.
TEST_F(WindowInAppBrowserTest, ClearingTheCacheWithoutAWindowRemovesTheDataFolder)
{
    std::filesystem::create_directories(temp / "data" / "cache");
    std::ofstream(temp / "data" / "cookies.sqlite") << "cookies";
    auto browser = Browser(Program("exit 0"));
    browser->ClearCache();
    EXPECT_FALSE(std::filesystem::exists(temp / "data"));
    EXPECT_TRUE(log.Has("In-app browser: website data cleared")) << log.Dump();
    browser->ClearCache();  // nothing left to clear is no failure
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0) << log.Dump();
}

TEST_F(WindowInAppBrowserTest, EndingTheAppEndsAWindowThatIgnoresItsInput)
{
    // The loop never reads its input, so closing the pipe does not end it, and the trap ignores
    // TERM and HUP. What remains is SIGKILL, which no program can ignore.
    auto browser =
        Browser(Program("echo '{\"event\":\"shown\"}'\ntrap '' TERM HUP\nwhile :; do sleep 1; done"));
    browser->Open(kSignedIn, SignOptions());
    // Waits at most 100 x 10 ms, about a second, for the "shown" event. The script writes its
    // process id before that, so the file is there to be read afterwards.
    for (int frame = 0; frame < 100 && browser->events().empty(); ++frame) {
        browser->Deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const pid_t pid = std::stoi(Contents(temp / "pid"));
    const auto start = std::chrono::steady_clock::now();
    // The destructor has to end the window and wait for it; the limit below keeps a stubborn
    // window from holding up the app's exit.
    browser.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(kill(pid, 0), 0) << "killed and reaped";
    EXPECT_EQ(closed, 0) << "the app's own end is no visitor's closing";
}

TEST(WindowInAppBrowserDataFolderTest, LivesUnderTheCacheHome)
{
    const char* old = std::getenv("XDG_CACHE_HOME");
    // A copy, because the pointer from getenv may no longer be valid once setenv has changed the
    // variable. Afterwards `old` serves only to tell whether the variable was set, so that an
    // unset one is unset again and not left empty.
    const std::string saved = old ? old : "";
    setenv("XDG_CACHE_HOME", "/var/cache/visitor", 1);
    EXPECT_EQ(WindowInAppBrowser::DefaultDataFolder(), "/var/cache/visitor/garden-guide/browser");
    old ? setenv("XDG_CACHE_HOME", saved.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
}

}  // namespace
