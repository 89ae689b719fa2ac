/*
 * Runs the external browser launcher against small shell scripts that write down their arguments
 * and exit with a chosen status. Open starts a program and returns; Deliver later collects the
 * ones that ended and logs a failed exit status, so the tests call ReapAll before they look at
 * files or the log. They check that an address reaches the program whole, while the log and the
 * action record show its token masked.
 */
#include "backends/linux/xdg_open_browser.h"

#include "platform/engine/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

using namespace backends::linux;

namespace {

// A file that was never written reads as an empty string.
std::string Contents(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A stand-in for xdg-open: writes its arguments, one a line, and exits with `status`.
std::string FakeOpener(const TempDir& temp, int status)
{
    const auto program = temp / "fake-xdg-open";
    // `"$@"` keeps every argument apart, so an address split in two would show as two lines. `>>`
    // lets several launches add to the same file.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \""
                           << (temp / "args").string() << "\"; done\nexit " << status << "\n";
    chmod(program.c_str(), 0755);
    return program.string();
}

// Waits at most 500 x 10 ms, about five seconds, then returns even if a program still runs. The
// count drops only through Deliver, so sleeping alone would not be enough.
void ReapAll(XdgOpenBrowser& browser)
{
    for (int i = 0; i < 500 && browser.running() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        browser.Deliver();
    }
}

TEST(XdgOpenBrowserTest, AddressIsOneArgumentThatNoShellSees)
{
    TempDir temp;
    engine::CaptureLog log;
    devices::ActionRecord record;
    XdgOpenBrowser browser(record, FakeOpener(temp, 0));
    // A shell would split this, run the command after ";" and expand "$HOME".
    const std::string url = "https://shop.example/a b;touch " + (temp / "pwned").string() + ";$HOME";
    browser.Open(url);
    ReapAll(browser);
    EXPECT_EQ(browser.running(), 0u);
    // Exactly one line with the blank, the semicolon and the dollar sign unchanged: the address
    // arrived as a single argument.
    EXPECT_EQ(Contents(temp / "args"), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(temp / "pwned"));
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0) << log.Dump();
}

TEST(XdgOpenBrowserTest, FailuresAreWarningsAndTheActionIsRecorded)
{
    TempDir temp;
    engine::CaptureLog log;
    auto record = devices::ActionRecord::Open((temp / "record.jsonl").string());
    ASSERT_TRUE(record.ok());
    {
        // Both launches exit with status 3, and each must give a warning of its own, with the
        // address it was for.
        XdgOpenBrowser failing(*record, FakeOpener(temp, 3));
        failing.Open("https://shop.example/");
        failing.Open("https://shop.example/mtours/?mo_jwt_token=eyJ.secret");
        ReapAll(failing);
    }
    EXPECT_TRUE(log.Has("External browser: " + (temp / "fake-xdg-open").string() +
                        " failed to open https://shop.example/ (exit status 3)"))
        << log.Dump();
    EXPECT_TRUE(log.Has("External browser: " + (temp / "fake-xdg-open").string() +
                        " failed to open https://shop.example/mtours/?mo_jwt_token=<token> (exit status 3)"))
        << log.Dump();
    EXPECT_EQ(log.CountContaining("eyJ.secret"), 0) << log.Dump();

    // With no program to start, the warning is there right after Open, without a Deliver.
    XdgOpenBrowser missing(*record, (temp / "no-such-program").string());
    missing.Open("https://shop.example/");
    EXPECT_EQ(log.CountContaining("External browser: cannot run"), 1) << log.Dump();
    // Three launches, three entries, although none succeeded: the record keeps what was asked for.
    // It is read while still open, so entries must reach the file as they are made.
    EXPECT_EQ(Contents(temp / "record.jsonl"),
              "{\"device\":\"external-browser\",\"url\":\"https://shop.example/\"}\n"
              "{\"device\":\"external-browser\",\"url\":\"https://shop.example/mtours/?mo_jwt_token=<token>\"}\n"
              "{\"device\":\"external-browser\",\"url\":\"https://shop.example/\"}\n");
}

// A booking page opened with the visitor's access token: the launch that fails logs the page,
// never the token.
TEST(XdgOpenBrowserTest, AFailedLaunchLogsTheAddressWithoutItsToken)
{
    TempDir temp;
    engine::CaptureLog log;
    devices::ActionRecord record;
    {
        // The script writes its argument before it exits with 4, so one run shows both what the
        // program received and what the log says of it.
        XdgOpenBrowser failing(record, FakeOpener(temp, 4));
        failing.Open("https://shop.example/mtours/?mo_jwt_token=eyJ.secret-part.sig");
        ReapAll(failing);
    }
    EXPECT_EQ(Contents(temp / "args"), "https://shop.example/mtours/?mo_jwt_token=eyJ.secret-part.sig\n")
        << "the browser itself gets the whole address";
    EXPECT_TRUE(log.Has("External browser: " + (temp / "fake-xdg-open").string() +
                        " failed to open https://shop.example/mtours/?mo_jwt_token=<token> (exit status 4)"))
        << log.Dump();
    EXPECT_EQ(log.CountContaining("secret-part"), 0) << log.Dump();
}

TEST(XdgOpenBrowserTest, AvailableOnlyWhenOnThePath)
{
    TempDir temp;
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    // The temporary folder becomes the whole search path, so an xdg-open installed on the machine
    // cannot be found. The answer changes once the script exists, so it must be looked up anew on
    // each call.
    setenv("PATH", temp.path().c_str(), 1);
    EXPECT_FALSE(XdgOpenBrowser::Available());
    const auto program = temp / "xdg-open";
    std::ofstream(program) << "#!/bin/sh\n";
    chmod(program.c_str(), 0755);
    EXPECT_TRUE(XdgOpenBrowser::Available());
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
