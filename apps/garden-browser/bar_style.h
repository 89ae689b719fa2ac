#pragma once

#include "platform/devices/in_app_browser.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace browser {

// "#rgb", "#rrggbb" or "#rrggbbaa" as a CSS colour, or nothing for any other text, which could
// otherwise close the rule it is written into.
std::optional<std::string> CssColor(std::string_view text);

// The back button's left and right margin: a whole number of pixels from 0 to 200; nothing for
// an empty or bad text.
std::optional<int> MarginPixels(std::string_view text);

// The style sheet of the window's top bar and loading bar for `options`, over the widget names
// of browser_window.cpp. Options that are not set, or whose values are bad, keep GTK's look;
// each bad one is named in `problems`.
std::string BarStyle(const devices::BrowserOptions& options, std::vector<std::string>& problems);

}  // namespace browser
