#include "backends/sim/recording_in_app_browser.h"

#include "platform/engine/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

using namespace backends::sim;

namespace {

std::vector<nlohmann::json> Lines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        // parse throws on a line that is not JSON, which fails the test.
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

}  // namespace

TEST(RecordingInAppBrowserTest, RecordsOpeningsWithTheirOptionsAndTheTokenHidden)
{
    TempDir temp;
    engine::CaptureLog log;
    auto record = devices::ActionRecord::Open((temp / "record.jsonl").string());
    ASSERT_TRUE(record.ok());
    RecordingInAppBrowser browser(*record);

    devices::BrowserOptions sign;
    sign.backButtonText = "< BACK TO MAP";
    sign.textColor = "#222222";
    sign.backButtonMargin = "10";
    sign.portraitLock = true;
    sign.hideHistoryButtons = true;
    // The parameter after the token shows that the cut stops at "&".
    browser.Open("https://garden.test/mtours/?mo_jwt_token=eyJ.secret.part&lang=en", sign);
    devices::BrowserOptions styled;
    styled.barColor = "#335533";
    styled.titleFontSize = 18;
    browser.Open("https://garden.test/pdfjs/web/viewer.html?file=/data/quillo/terms.pdf", styled);
    browser.ClearCache();

    const auto lines = Lines(temp / "record.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["device"], "browser");
    EXPECT_EQ(lines[0]["action"], "open");
    EXPECT_EQ(lines[0]["url"], "https://garden.test/mtours/?mo_jwt_token=<token>&lang=en");
    EXPECT_EQ(lines[0]["options"]["backButtonText"], "< BACK TO MAP");
    EXPECT_EQ(lines[0]["options"]["portraitLock"], true);
    // The insets were not set, yet they are written with zeros, unlike the unset bar colour.
    EXPECT_EQ(lines[0]["options"]["insets"],
              nlohmann::json({{"top", 0}, {"left", 0}, {"right", 0}, {"bottom", 0}}));
    EXPECT_FALSE(lines[0]["options"].contains("barColor"));  // unset options are left out
    EXPECT_EQ(lines[1]["options"]["barColor"], "#335533");
    EXPECT_EQ(lines[1]["options"]["titleFontSize"], 18);
    EXPECT_EQ(lines[2], nlohmann::json({{"device", "browser"}, {"action", "clear-cache"}}));
    // The token must stay out of the log as well as out of the record.
    EXPECT_EQ(log.Dump().find("secret"), std::string::npos) << log.Dump();
    // The list in memory has the address as it was passed, token included.
    EXPECT_EQ(browser.opened()[0].url, "https://garden.test/mtours/?mo_jwt_token=eyJ.secret.part&lang=en");
}

TEST(WithoutTokenTest, HidesOnlyTheTokensValue)
{
    struct Case
    {
        const char* url;
        const char* shown;
    } cases[] = {
        {"https://g.test/mcustomer/?mo_jwt_token=abc", "https://g.test/mcustomer/?mo_jwt_token=<token>"},
        {"https://g.test/p?a=1&mo_jwt_token=abc&b=2#top",
         "https://g.test/p?a=1&mo_jwt_token=<token>&b=2#top"},
        {"https://g.test/p?xmo_jwt_token=abc", "https://g.test/p?xmo_jwt_token=abc"},
        {"https://g.test/mo_jwt_token=abc", "https://g.test/mo_jwt_token=abc"},
        {"https://g.test/p?mo_jwt_token=", "https://g.test/p?mo_jwt_token=<token>"},
        {"https://g.test/p?a&mo_jwt_token=x&mo_jwt_token=y",
         "https://g.test/p?a&mo_jwt_token=<token>&mo_jwt_token=<token>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(devices::WithoutToken(c.url), c.shown) << c.url;
    }
}
