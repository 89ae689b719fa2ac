/*
 * Pins down the text forms that describe an in-app page: browser options as JSON, and whole
 * requests as one line of JSON. The writers are checked against the readers by round trip, and the
 * readers alone against bad input, where the exact error message counts. The last tests cover the
 * https rule, first as a plain check on the address and then through InAppBrowser::Open, which
 * must not reach Show with a refused address.
 */
#include "platform/devices/browser_request.h"

#include "platform/engine/log.h"

#include <gtest/gtest.h>

namespace {

using namespace devices;

TEST(BrowserOptionsJsonTest, EveryOptionSurvivesTheRoundTrip)
{
    BrowserOptions options;
    options.title = "Signs";
    options.backButtonText = "< BACK TO MAP";
    options.textColor = "#222222";
    options.backButtonMargin = "10";
    options.portraitLock = options.landscapeLock = options.hideHistoryButtons = options.hideTopBar = true;
    options.urlAsTitle = options.pinchZoom = options.playbackAudio = options.customBackButton = true;
    options.mixedContent = options.webContentsDebugging = options.wideViewport = true;
    options.hideSpinner = options.overviewMode = true;
    // Four different numbers, so that two sides swapped in only one direction of the conversion
    // change the JSON. The font sizes and spacings below run from 11 to 15 for the same reason.
    options.insets = {1, 2, 3, 4};
    options.barColor = "#335533";
    options.backgroundColor = "#fff";
    options.loadingIndicatorColor = "#ff0000";
    options.historyButtonsFontSize = 11;
    options.titleFontSize = 12;
    options.titlePadding = 13;
    options.backButtonFontSize = 14;
    options.historyButtonsSpacing = 15;

    auto read = BrowserOptionsFromJson(ToJson(options));
    ASSERT_TRUE(read.ok()) << read.error().message;
    // Both sides are compared as JSON, which covers what ToJson writes. The two direct reads below
    // tie the result to the struct: left is the second of the four inset values, so 2.
    EXPECT_EQ(ToJson(read.value()), ToJson(options));
    EXPECT_EQ(read->insets.left, 2);
    EXPECT_EQ(read->historyButtonsSpacing, 15);
    // Left out, an option keeps its default.
    auto defaults = BrowserOptionsFromJson(engine::Json::object());
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(ToJson(defaults.value()), ToJson(BrowserOptions()));
}

struct BadOptions
{
    // Becomes the end of the gtest test name, so it may hold only letters, digits and underscores
    // and must differ from row to row.
    const char* name;
    const char* json;
    const char* error;
};

class BadBrowserOptionsTest : public ::testing::TestWithParam<BadOptions>
{
};

TEST_P(BadBrowserOptionsTest, IsAnErrorNamingTheOption)
{
    // The row's text must be well-formed JSON, since it is parsed before the function under test
    // sees it. Only its shape or its values may be wrong.
    auto read = BrowserOptionsFromJson(engine::Json::parse(GetParam().json));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, GetParam().error);
}

// Each row breaks one rule, and the message must name the option at fault. For insets the message
// covers the whole object: the unknown side 'middle' and the value 1e12, which has no fraction but
// is still refused, give the same text.
INSTANTIATE_TEST_SUITE_P(
    Options, BadBrowserOptionsTest,
    ::testing::Values(
        BadOptions{"NotAnObject", "[]", "browser options must be an object"},
        BadOptions{"UnknownKey", R"({"zoom": true})", "unknown browser option 'zoom'"},
        BadOptions{"TextAsSwitch", R"({"portraitLock": "yes"})",
                   "browser option 'portraitLock' must be true or false"},
        BadOptions{"NumberAsText", R"({"backButtonMargin": 10})",
                   "browser option 'backButtonMargin' must be a text"},
        BadOptions{"FractionAsSize", R"({"titleFontSize": 12.5})",
                   "browser option 'titleFontSize' must be a whole number"},
        BadOptions{"UnknownSide", R"({"insets": {"top": 1, "middle": 2}})",
                   "browser option 'insets' must be an object of top, left, right and bottom whole numbers"},
        BadOptions{"HugeInset", R"({"insets": {"top": 1e12}})",
                   "browser option 'insets' must be an object of top, left, right and bottom whole numbers"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrowserRequestTest, LinesReadBackAsTheirRequests)
{
    OpenPage page;
    page.url = "https://garden.test/mtours/?mo_jwt_token=eyJ.a.b";
    // The arrow is not ASCII, so this also shows that such text comes back unchanged from the
    // line.
    page.options.backButtonText = "\u2190 BACK TO MAIN MENU";
    page.site = {"garden.test:8443", "/etc/ca.pem"};
    page.dataFolder = "/home/v/.cache/garden-guide/browser";
    page.probe = true;
    const std::string line = BrowserRequestLine(page);
    // A request has to stay on one line, so the writer may put no line break into it, neither
    // between the JSON parts nor at the end.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    auto read = ParseBrowserRequest(line);
    ASSERT_TRUE(read.ok()) << read.error().message;
    // std::get throws if the line was read back as another kind of request, which fails the test
    // too.
    const auto& back = std::get<OpenPage>(read.value());
    EXPECT_EQ(back.url, page.url);
    EXPECT_EQ(back.options.backButtonText, page.options.backButtonText);
    EXPECT_EQ(back.site.host, "garden.test:8443");
    EXPECT_EQ(back.site.caFile, "/etc/ca.pem");
    EXPECT_EQ(back.dataFolder, page.dataFolder);
    EXPECT_TRUE(back.probe);

    // ClearData is sent without any values here, so the kind of request that comes back is all
    // there is to compare.
    auto clear = ParseBrowserRequest(BrowserRequestLine(ClearData{}));
    ASSERT_TRUE(clear.ok());
    EXPECT_TRUE(std::holds_alternative<ClearData>(clear.value()));
}

TEST(BrowserRequestTest, BadLinesAreErrors)
{
    // Pairs of a line and its whole error. A missing action is reported even though a url is
    // there, and errors in the options keep their own message behind the "browser request: "
    // prefix. The refused http address is repeated in the error, but with its token value replaced
    // by <token>.
    const std::pair<const char*, const char*> cases[] = {
        {"", "browser request: not a JSON object"},
        {"[1]", "browser request: not a JSON object"},
        {R"({"url": "https://a.test/"})", "browser request: 'action' must be \"open\" or \"clear-cache\""},
        {R"({"action": "print"})", "browser request: unknown action 'print'"},
        {R"({"action": "open"})", "browser request: 'url' must be a text"},
        {R"({"action": "open", "url": "http://a.test/?mo_jwt_token=secret"})",
         "browser request: only https addresses are opened, not http://a.test/?mo_jwt_token=<token>"},
        {R"({"action": "open", "url": "https://a.test/", "options": {"hideTopBar": 1}})",
         "browser request: browser option 'hideTopBar' must be true or false"},
        {R"({"action": "open", "url": "https://a.test/", "site": "a.test"})",
         "browser request: 'site' must be an object with the texts 'host' and 'caFile'"},
        {R"({"action": "open", "url": "https://a.test/", "probe": "yes"})",
         "browser request: 'probe' must be true or false"},
    };
    for (const auto& [line, error] : cases) {
        auto read = ParseBrowserRequest(line);
        // An accepted bad line ends the test here, because there would be no error to read below.
        // A wrong message only fails its own line and the loop goes on.
        ASSERT_FALSE(read.ok()) << line;
        EXPECT_EQ(read.error().message, error) << line;
    }
}

TEST(IsHttpsAddressTest, OnlyTheHttpsScheme)
{
    for (const char* yes :
         {"https://garden.test/", "HTTPS://garden.test", "https://localhost:8443/x?y", "https://"}) {
        EXPECT_TRUE(IsHttpsAddress(yes)) << yes;
    }
    for (const char* no :
         {"http://garden.test/", "https:/garden.test", " https://garden.test", "file:///etc/passwd",
          "javascript:alert(1)", "garden.test", "", "httpsx://a", "ftp://garden.test/"}) {
        EXPECT_FALSE(IsHttpsAddress(no)) << no;
    }
}

// A browser that only counts what it was asked to show.
class CountingBrowser : public InAppBrowser
{
public:
    void ClearCache() override {}
    int shown = 0;

private:
    // Open is called on the base class and ends up here only for an address it accepts, so the
    // count tells accepted from refused.
    void Show(const std::string&, const BrowserOptions&) override { ++shown; }
};

TEST(InAppBrowserTest, RefusesAnAddressThatIsNotHttpsWithAWarning)
{
    // Has to exist before the calls to Open, so that their log lines are captured.
    engine::CaptureLog log;
    CountingBrowser browser;
    browser.Open("http://garden.test/mtours/?mo_jwt_token=eyJ.secret", {});
    browser.Open("https://garden.test/mtours/", {});
    EXPECT_EQ(browser.shown, 1);
    EXPECT_TRUE(
        log.Has("In-app browser: refused http://garden.test/mtours/?mo_jwt_token=<token>: only https "
                "addresses are opened"))
        << log.Dump();
    // Two calls but one warning: the https address is shown without one.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
}

}  // namespace
