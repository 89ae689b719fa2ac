#pragma once

#include "platform/devices/in_app_browser.h"
#include "platform/engine/json_file.h"
#include "platform/engine/result.h"

#include <string>
#include <string_view>
#include <variant>

namespace devices {

// How the app talks to its browser window (apps/garden-browser): one JSON object a line on the
// window's standard input, and one a line back on its standard output. The address travels only
// there, never on a command line, where other users of the machine could read a token.

// The garden site, the one host whose certificate may come from the app's own authority.
struct TrustedSite
{
    std::string host;    // "garden.example" or "localhost:8443"; empty: no site
    std::string caFile;  // PEM; empty: the system's authorities only
};

// Shows a page in the window (a later one replaces it, with its own options).
struct OpenPage
{
    std::string url;
    BrowserOptions options;
    TrustedSite site;
    std::string dataFolder;  // the website data (cookies, cache); the first page's counts
    bool probe = false;      // also report what the page shows (for tests)
};

// Forgets the website data.
struct ClearData
{
};

using BrowserRequest = std::variant<OpenPage, ClearData>;

// {"action":"open","url":...,"options":{...},"site":{"host":...,"caFile":...},"dataFolder":...,
// "probe":false} or {"action":"clear-cache"}. A line that is no such object, or an open of an
// address that is not https, is an error.
engine::Result<BrowserRequest> ParseBrowserRequest(std::string_view line);
// The line that ParseBrowserRequest reads back as `request` (without the line break).
std::string BrowserRequestLine(const BrowserRequest& request);

// What the window reports, each {"event":NAME,...}:
namespace browser_event {
// The window is on the screen (when probing, with the screen boxes {x, y, width, height} of its
// page area "window" and of its back button "back").
constexpr const char* kShown = "shown";
// A page finished loading: "title" (with "text" and "pdf" when probing).
constexpr const char* kLoaded = "loaded";
// The page cannot be shown ("reason"); the window shows why.
constexpr const char* kUnreachable = "unreachable";
// An address that is not https was not followed.
constexpr const char* kRefused = "refused";
// The website data is forgotten.
constexpr const char* kCleared = "cleared";
// The visitor closed the window; the program ends.
constexpr const char* kClosed = "closed";
}  // namespace browser_event

}  // namespace devices
