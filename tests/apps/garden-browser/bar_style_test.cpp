/*
 * Checks how option texts for the browser's bar become CSS. CssColor and MarginPixels return
 * nothing for text outside their strict forms, and BarStyle builds the rules from the values that
 * pass, adding one line to problems for each that does not. Since the result is pasted into a
 * style sheet, a value must not be able to close a rule and open its own.
 */
#include "garden-browser/bar_style.h"

#include <gtest/gtest.h>

namespace {

using namespace browser;

TEST(BarStyleTest, ColoursAreHexFormsOnly)
{
    EXPECT_EQ(CssColor("#222222"), "#222222");
    EXPECT_EQ(CssColor("#fff"), "#fff");
    // The last pair is opacity: 0x80 is 128, and 128 / 255 gives 0.502.
    EXPECT_EQ(CssColor("#ff000080"), "rgba(255,0,0,0.502)");
    for (const char* bad : {"", "222222", "#22", "#ggg", "red", "#222222; } * { color: red", "#2222222"}) {
        EXPECT_FALSE(CssColor(bad)) << bad;
    }
}

TEST(BarStyleTest, MarginsAreWholePixels)
{
    EXPECT_EQ(MarginPixels("10"), 10);
    EXPECT_EQ(MarginPixels("0"), 0);
    // Signs, units, exponents and spaces are refused, and so is 201 as too large.
    for (const char* bad : {"", "-1", "10px", "1e3", "201", " 10"}) {
        EXPECT_FALSE(MarginPixels(bad)) << bad;
    }
}

TEST(BarStyleTest, SignPageStyleColoursTheBarTextAndSpacesTheBackButton)
{
    devices::BrowserOptions sign;
    sign.textColor = "#222222";
    sign.backButtonMargin = "10";
    std::vector<std::string> problems;
    const std::string css = BarStyle(sign, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_NE(css.find("#garden-bar label, #garden-bar button { color: #222222; }"), std::string::npos)
        << css;
    EXPECT_NE(css.find("#garden-back { margin-left: 10px; margin-right: 10px; }"), std::string::npos) << css;
    EXPECT_EQ(css.find("background-color"), std::string::npos) << "no bar colour set: GTK's own";
}

TEST(BarStyleTest, BadValuesKeepTheDefaultAndAreNamed)
{
    devices::BrowserOptions options;
    options.barColor = "red; } window { background: url(file:///etc/passwd)";
    options.backButtonMargin = "ten";
    options.titleFontSize = 5000;
    options.loadingIndicatorColor = "#00ff00";
    std::vector<std::string> problems;
    const std::string css = BarStyle(options, problems);
    EXPECT_EQ(css.find("passwd"), std::string::npos) << css;
    EXPECT_EQ(css.find("5000"), std::string::npos) << css;
    EXPECT_NE(css.find("#garden-loading progress { background-color: #00ff00;"), std::string::npos) << css;
    // One entry per bad value, in a fixed order; the valid loading colour adds none and still
    // reaches the CSS.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("barColor"), std::string::npos);
    EXPECT_NE(problems[1].find("backButtonMargin"), std::string::npos);
    EXPECT_NE(problems[2].find("titleFontSize 5000"), std::string::npos);
}

}  // namespace
