// The in-app browser's window for real: garden-browser (WebKitGTK) on a private Xvfb server,
// started by the app's backend, showing the garden site over HTTPS with the site's own CA.
// What the page shows comes back in the window's test report (probe); the visitor's Escape and
// back button are real X input (XTest). Skips only where Xvfb cannot start.
#include "backends/linux/window_in_app_browser.h"

#include "apps/garden-site/site_fixture.h"
#include "backends/sim/recording_browser.h"
#include "garden-site/certificates.h"
#include "platform/engine/log.h"
#include "support/xvfb_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <iterator>
#include <regex>

namespace {

using backends::linux::WindowInAppBrowser;

// WebKit takes a few seconds to start on a loaded machine; a page that never comes fails the
// test after this.
constexpr auto kPatience = std::chrono::seconds(60);

// One X server for the whole suite, started in SetUpTestSuite; the tests share its screen, so each
// has to close its window before the next begins.
std::unique_ptr<XvfbServer> xvfb;

// Runs the real window program against the seeded garden site. Browser() starts a fresh backend,
// Until pumps its deliveries, Event picks reports out of what has arrived, and the input helpers
// act on the boxes those reports give.
class GardenBrowserTest : public site::test::SiteTest
{
protected:
    static void SetUpTestSuite()
    {
        SiteTest::SetUpTestSuite();
        xvfb = std::make_unique<XvfbServer>(1280, 720);
    }
    static void TearDownTestSuite() { xvfb.reset(); }

    bool Seeded() const override { return true; }

    void SetUp() override
    {
        // Skips before the site is set up. TearDown still runs after a skip, which is why it
        // checks x for null.
        if (!xvfb->problem().empty()) {
            GTEST_SKIP() << "no X server for the browser window: " << xvfb->problem();
        }
        SiteTest::SetUp();
        // The window's program inherits these: its display, homes of its own, no accessibility bus.
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("DISPLAY", xvfb->display().c_str(), 1);
        // The environment must be complete before a window is opened, because a child process
        // takes its copy when it starts.
        for (const char* home : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const auto folder = dir / "home" / home;
            std::filesystem::create_directories(folder);
            setenv(home, folder.c_str(), 1);
        }
        // The test's own connection to the display, used for sending input and reading titles,
        // apart from the window program's.
        x = XOpenDisplay(xvfb->display().c_str());
        ASSERT_NE(x, nullptr);
    }

    void TearDown() override
    {
        // The window goes first, while the log can still record what its end writes; only then is
        // the log searched for secrets.
        browser.reset();
        if (x) {
            XCloseDisplay(x);
        }
        for (const auto& line : log.lines()) {
            for (const auto& secret : secrets) {
                EXPECT_EQ(line.text.find(secret), std::string::npos) << "a secret in the log: " << line.text;
            }
        }
        SiteTest::TearDown();
    }

    WindowInAppBrowser& Browser(devices::TrustedSite site)
    {
        // The new backend is built before the assignment drops the old one, and both use the same
        // data folder, so a test that wants a second window resets browser first.
        browser = std::make_unique<WindowInAppBrowser>(
            WindowInAppBrowser::Settings{GARDEN_BROWSER_PROGRAM, std::move(site), dir / "browser", true},
            external, record);
        browser->Closed.Add([this] { ++closed; });
        return *browser;
    }
    // The trusted site is named by host and port together, as in localhost:8443, with the
    // authority its certificate must come from.
    WindowInAppBrowser& Browser() { return Browser({"localhost:" + std::to_string(port), caFile()}); }

    // Device phases, as the frame loop runs them, until `done` (false when it never was).
    template <class Done>
    bool Until(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (!done() && std::chrono::steady_clock::now() < end) {
            browser->Deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Asked once more after the deadline, so a result that came with the last delivery still
        // counts.
        return done();
    }
    // The first event `name` from `from` on, waited for.
    engine::Json Event(const std::string& name, size_t from = 0)
    {
        // Stays a null Json when the event never comes, so callers test is_object() before they
        // read fields.
        engine::Json found;
        Until([&] {
            for (size_t i = from; i < browser->events().size(); ++i) {
                if (browser->events()[i]["event"] == name) {
                    found = browser->events()[i];
                    return true;
                }
            }
            // A program that has ended sends nothing more, so the wait stops at once instead of
            // lasting the full patience. The events are searched first, so one that arrived just
            // before the end is still found.
            return !browser->running();
        });
        return found;
    }
    bool Ended()
    {
        return Until([&] { return !browser->running(); });
    }

    // The visitor's input, through the X server as a keyboard and a mouse would give it.
    void PointAt(const engine::Json& box)
    {
        // Aims at the middle of the box: x 100 with width 40 gives 120. The -1 means the screen
        // the pointer is on.
        XTestFakeMotionEvent(x, -1, box["x"].get<int>() + box["width"].get<int>() / 2,
                             box["y"].get<int>() + box["height"].get<int>() / 2, 0);
        XSync(x, False);
    }
    void PressEscape(const engine::Json& shown)
    {
        // Under X's default focus, keys go to the window below the pointer, so the pointer has to
        // be over the window before the key is pressed.
        PointAt(shown["window"]);
        const KeyCode escape = XKeysymToKeycode(x, XK_Escape);
        XTestFakeKeyEvent(x, escape, True, 0);
        XTestFakeKeyEvent(x, escape, False, 0);
        // XSync waits until the server has handled the requests; without it they could sit in the
        // client's buffer while the test waits for their effect.
        XSync(x, False);
    }
    void Click(const engine::Json& box)
    {
        PointAt(box);
        XTestFakeButtonEvent(x, 1, True, 0);
        XTestFakeButtonEvent(x, 1, False, 0);
        XSync(x, False);
    }

    // The names of the screen's windows, as a window manager or a screen reader would read them.
    std::vector<std::string> WindowTitles()
    {
        std::vector<std::string> titles;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // Looks only at direct children of the root, which is where top-level windows are when no
        // window manager wraps them in frames.
        if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
            return titles;
        }
        const Atom netName = XInternAtom(x, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
        for (unsigned i = 0; i < count; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* name = nullptr;
            // The call also succeeds for a window without this property and then leaves name null,
            // hence the second check.
            if (XGetWindowProperty(x, children[i], netName, 0, 1024, False, utf8, &type, &format, &items,
                                   &left, &name) == Success &&
                name) {
                titles.emplace_back(reinterpret_cast<char*>(name), items);
                XFree(name);
            }
        }
        XFree(children);
        return titles;
    }

    // The options the app opens its pages with: a sign's, or the profile's with their own back text.
    static devices::BrowserOptions SignOptions(const char* back = "< BACK TO MAP")
    {
        devices::BrowserOptions options;
        options.backButtonText = back;
        options.textColor = "#222222";
        options.backButtonMargin = "10";
        options.portraitLock = true;
        options.hideHistoryButtons = true;
        return options;
    }

    // Counts page objects in the raw bytes. The [^s] keeps out the page tree's own node: "/Type
    // /Page" followed by a line break counts, "/Type /Pages" does not. It works only for a PDF
    // whose page objects are not compressed.
    static int PagesOf(const std::filesystem::path& pdf)
    {
        std::ifstream in(pdf, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::regex page("/Type\\s*/Page[^s]");
        return int(
            std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
    }

    engine::CaptureLog log;
    // Declared before the browser that is given them, so record and external outlive it, as
    // members are destroyed in reverse order.
    devices::ActionRecord record;
    backends::sim::RecordingBrowser external{record};
    std::unique_ptr<WindowInAppBrowser> browser;
    int closed = 0;
    Display* x = nullptr;
    std::vector<std::string> secrets;
};

TEST_F(GardenBrowserTest, BookingPageGreetsTheSignedInVisitorAndEscapeClosesIt)
{
    Register("ann@garden.test", "tulip-2024", "Ann", "Lee");
    const std::string token = Token("ann@garden.test", "tulip-2024");
    // An empty token must stop the test here: as a secret it would be found in every log line and
    // every title.
    ASSERT_FALSE(token.empty());
    // Set before the page is opened, so TearDown searches the log for them even if a later
    // assertion ends the test early.
    secrets = {token, "tulip-2024"};
    Browser().Open(Base() + "/mtours/?mo_jwt_token=" + token, SignOptions("\u2190 BACK TO MAIN MENU"));
    const engine::Json shown = Event("shown");
    ASSERT_TRUE(shown.is_object()) << log.Dump();
    const engine::Json loaded = Event("loaded");
    ASSERT_TRUE(loaded.is_object()) << log.Dump();
    EXPECT_EQ(loaded["title"], "Guided tours \u00b7 Anthemion Botanical Garden");
    EXPECT_NE(loaded["text"].get<std::string>().find("Welcome, Ann Lee."), std::string::npos)
        << loaded.dump();
    // The reported address has the token's value replaced, as reports end up in logs and test
    // output.
    EXPECT_EQ(loaded["url"], Base() + "/mtours/?mo_jwt_token=<token>");
    // A portrait window, as a phone shows it.
    EXPECT_LT(shown["window"]["width"].get<int>(), shown["window"]["height"].get<int>()) << shown.dump();

    const auto titles = WindowTitles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Guided tours \u00b7 Anthemion Botanical Garden"),
              titles.end());
    // Window titles can be read by other programs on the display, so the token must not appear
    // there either.
    for (const auto& title : titles) {
        EXPECT_EQ(title.find(token), std::string::npos) << title;
    }
    for (const auto& event : browser->events()) {
        EXPECT_EQ(event.dump().find(token), std::string::npos) << event.dump();
    }

    PressEscape(shown);
    ASSERT_TRUE(Ended()) << "Escape did not close the window";
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(browser->events().back()["event"], "closed");
    // The page was shown in the app's own window, with nothing handed to the external browser.
    EXPECT_TRUE(external.opened().empty());
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0) << log.Dump();
}

TEST_F(GardenBrowserTest, SignPdfOpensInTheSiteViewerAndTheBackButtonClosesIt)
{
    const std::string sign = "/data/quillo/signs/pdf/rose-garden.pdf";
    Browser().Open(Base() + "/pdfjs/web/viewer.html?file=" + sign, SignOptions());
    const engine::Json shown = Event("shown");
    const engine::Json loaded = Event("loaded");
    ASSERT_TRUE(loaded.is_object()) << log.Dump();
    ASSERT_TRUE(loaded["pdf"].is_object()) << loaded.dump();
    EXPECT_EQ(loaded["pdf"]["url"], sign);
    EXPECT_FALSE(loaded["pdf"]["error"].get<bool>());
    // The expected number is read from the asset itself, so the test holds when the PDF is
    // replaced by another with several pages.
    const int pages =
        PagesOf(std::filesystem::path(GARDEN_ASSETS_DIR) / "site/quillo/signs/pdf/rose-garden.pdf");
    // With more than one page, a viewer that got no further than the first cannot pass, nor can a
    // count of zero from the pattern.
    EXPECT_GT(pages, 1);
    EXPECT_EQ(loaded["pdf"]["pages"], pages);
    EXPECT_NE(loaded["title"].get<std::string>().find("rose-garden.pdf"), std::string::npos) << loaded.dump();

    ASSERT_TRUE(shown["back"].is_object()) << shown.dump();
    // The report gives the button's box on the screen, so the click goes through the X server and
    // not through the program.
    Click(shown["back"]);
    ASSERT_TRUE(Ended()) << "the back button did not close the window";
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0) << log.Dump();
}

TEST_F(GardenBrowserTest, SiteThatCannotBeReachedGetsAClearPage)
{
    // A port nobody listens on.
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is still 0 here, which lets the system pick a free one; getsockname then tells
    // which it was. Once the socket is closed, a connection to that port is refused.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), size), 0);
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string host = "localhost:" + std::to_string(ntohs(address.sin_port));
    close(sock);

    Browser({host, caFile()}).Open("https://" + host + "/mtours/", SignOptions());
    const engine::Json unreachable = Event("unreachable");
    ASSERT_TRUE(unreachable.is_object()) << log.Dump();
    const engine::Json loaded = Event("loaded");
    // The failure gets a page of its own that loads like any other, so a loaded event follows the
    // unreachable one.
    EXPECT_EQ(loaded["title"], "Page not available") << loaded.dump();
    EXPECT_NE(loaded["text"].get<std::string>().find("cannot be shown right now"), std::string::npos);
    EXPECT_NE(loaded["text"].get<std::string>().find("localhost"), std::string::npos);
    EXPECT_EQ(log.CountContaining("In-app browser: https://" + host + "/mtours/ cannot be shown"), 1)
        << log.Dump();

    // The event arrived long ago, but Event searches from the start of the list, so it is found
    // again.
    PressEscape(Event("shown"));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(closed, 1);
}

// Trust needs both parts: the certificate must come from the configured authority, and the page
// must be on the configured host. Each half of the test breaks one and keeps the other.
TEST_F(GardenBrowserTest, SiteCertificateIsTrustedOnlyForTheSiteHostAndItsOwnAuthority)
{
    // Another authority that also signs for localhost.
    const auto other = site::CertificateFiles::In(dir / "other");
    std::filesystem::create_directories(dir / "other");
    site::MakeCertificates(other, {"localhost"});
    // The host is right and only the authority differs, so the refusal can come from nothing but
    // the site's certificate being signed by someone else.
    Browser({"localhost:" + std::to_string(port), other.caCertificate.string()})
        .Open(Base() + "/mtours/", SignOptions());
    const engine::Json foreign = Event("unreachable");
    ASSERT_TRUE(foreign.is_object()) << log.Dump();
    EXPECT_NE(foreign["reason"].get<std::string>().find("not the site's"), std::string::npos)
        << foreign.dump();

    // The site's own authority, but the page is on no site of the app's.
    browser.reset();
    // Now the authority is right but the configured host is garden.example, so it must not vouch
    // for a page on localhost.
    Browser({"garden.example", caFile()}).Open(Base() + "/mtours/", SignOptions());
    const engine::Json elsewhere = Event("unreachable");
    ASSERT_TRUE(elsewhere.is_object()) << log.Dump();
    EXPECT_NE(elsewhere["reason"].get<std::string>().find("not on the garden site"), std::string::npos)
        << elsewhere.dump();
    EXPECT_EQ(Event("loaded")["title"], "Page not available");
}

TEST_F(GardenBrowserTest, ClearingTheCacheWhileOpenForgetsTheWebsiteData)
{
    Browser().Open(Base() + "/mevents/", SignOptions());
    ASSERT_TRUE(Event("loaded").is_object()) << log.Dump();
    EXPECT_TRUE(std::filesystem::exists(dir / "browser")) << "the window keeps its data in its own folder";
    // Remembers how many events there were, so that only a cleared event sent after the call is
    // accepted.
    const size_t before = browser->events().size();
    browser->ClearCache();
    const engine::Json cleared = Event("cleared", before);
    ASSERT_TRUE(cleared.is_object()) << log.Dump();
    // The event comes on failure too and then carries an error field, so its arrival alone does
    // not prove that the data is gone.
    EXPECT_FALSE(cleared.contains("error")) << cleared.dump();
    EXPECT_TRUE(log.Has("In-app browser: website data cleared")) << log.Dump();
}

}  // namespace
