/*
 * Turns a page's options into a GTK style sheet for the browser window, checking each value before
 * it is written into a rule. BarStyle sends colours through Color and CssColor, pixel numbers
 * through Pixels, and the back button's margin, which comes as text, through MarginPixels. A value
 * that fails its check adds a line to the caller's `problems` and leaves its rule out, so one bad
 * option does not spoil the others. No state is kept between calls.
 */
#include "garden-browser/bar_style.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>

namespace browser {
namespace {

// Font sizes and spacings beyond this are no look anybody asked for.
constexpr int kMaxPixels = 200;

// An unset value gives nothing without complaint; one out of range gives nothing and a line in
// `problems`. Both ends are allowed: 0 and 200 pass, 201 is refused.
std::optional<int> Pixels(const std::optional<int>& value, const char* name,
                          std::vector<std::string>& problems)
{
    if (!value) {
        return std::nullopt;
    }
    if (*value < 0 || *value > kMaxPixels) {
        problems.push_back(fmt::format("{} {} is not from 0 to {}", name, *value, kMaxPixels));
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> Color(const std::optional<std::string>& value, const char* name,
                                 std::vector<std::string>& problems)
{
    // An empty text counts as not set, so it is no problem to report. textColor relies on this:
    // BarStyle wraps it in an optional that always holds a string.
    if (!value || value->empty()) {
        return std::nullopt;
    }
    auto color = CssColor(*value);
    if (!color) {
        problems.push_back(fmt::format("{} \"{}\" is no #rgb, #rrggbb or #rrggbbaa colour", name, *value));
    }
    return color;
}

}  // namespace

std::optional<std::string> CssColor(std::string_view text)
{
    // The lengths include the '#': 4 for #rgb, 7 for #rrggbb, 9 for #rrggbbaa.
    if (text.size() != 4 && text.size() != 7 && text.size() != 9) {
        return std::nullopt;
    }
    if (text[0] != '#') {
        return std::nullopt;
    }
    for (char c : text.substr(1)) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    if (text.size() != 9) {
        return std::string(text);
    }
    // GTK's style sheets know no eight-digit form.
    auto byte = [&](size_t at) { return std::stoi(std::string(text.substr(at, 2)), nullptr, 16); };
    // The digits were checked above, so no conversion can throw. "#11223380" becomes
    // rgba(17,34,51,0.502), as 0x80 is 128 and 128 / 255 is 0.502.
    return fmt::format("rgba({},{},{},{:.3f})", byte(1), byte(3), byte(5), byte(7) / 255.0);
}

std::optional<int> MarginPixels(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12px" stops at 'p' and is refused, as are "+5" and "
    // 5", since from_chars skips neither a plus sign nor spaces.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kMaxPixels) {
        return std::nullopt;
    }
    return value;
}

std::string BarStyle(const devices::BrowserOptions& o, std::vector<std::string>& problems)
{
    std::string css;
    const auto text = Color(std::optional(o.textColor), "textColor", problems);
    const auto bar = Color(o.barColor, "barColor", problems);
    const auto background = Color(o.backgroundColor, "backgroundColor", problems);
    const auto loading = Color(o.loadingIndicatorColor, "loadingIndicatorColor", problems);
    if (bar) {
        css += fmt::format("#garden-bar {{ background-color: {}; background-image: none; }}\n", *bar);
    }
    if (text) {
        css += fmt::format("#garden-bar label, #garden-bar button {{ color: {}; }}\n", *text);
    }
    // The bar's buttons lie flat on it, in its colours.
    css += "#garden-bar button { background: none; border: none; box-shadow: none; }\n";
    if (background) {
        css += fmt::format("#garden-page {{ background-color: {}; }}\n", *background);
    }
    if (loading) {
        css += fmt::format("#garden-loading progress {{ background-color: {}; border-color: {}; }}\n",
                           *loading, *loading);
    }
    if (!o.backButtonMargin.empty()) {
        // This tests whether there is a number, not whether it is zero: "0" still writes a rule
        // with 0px margins.
        if (auto margin = MarginPixels(o.backButtonMargin)) {
            css += fmt::format("#garden-back {{ margin-left: {0}px; margin-right: {0}px; }}\n", *margin);
        } else {
            problems.push_back(fmt::format("backButtonMargin \"{}\" is no whole number from 0 to {}",
                                           o.backButtonMargin, kMaxPixels));
        }
    }
    if (auto size = Pixels(o.backButtonFontSize, "backButtonFontSize", problems)) {
        css += fmt::format("#garden-back {{ font-size: {}px; }}\n", *size);
    }
    if (auto size = Pixels(o.titleFontSize, "titleFontSize", problems)) {
        css += fmt::format("#garden-title {{ font-size: {}px; }}\n", *size);
    }
    if (auto padding = Pixels(o.titlePadding, "titlePadding", problems)) {
        css += fmt::format("#garden-title {{ padding-left: {0}px; padding-right: {0}px; }}\n", *padding);
    }
    if (auto size = Pixels(o.historyButtonsFontSize, "historyButtonsFontSize", problems)) {
        css += fmt::format("#garden-history button {{ font-size: {}px; }}\n", *size);
    }
    if (auto spacing = Pixels(o.historyButtonsSpacing, "historyButtonsSpacing", problems)) {
        css +=
            fmt::format("#garden-history button {{ margin-left: {0}px; margin-right: {0}px; }}\n", *spacing);
    }
    return css;
}

}  // namespace browser
