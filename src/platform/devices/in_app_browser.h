#pragma once

#include "platform/devices/device.h"
#include "platform/engine/json_file.h"

#include <optional>
#include <string>

namespace devices {

// How the in-app browser shows a page: its top bar, back button, orientation and the look
// options the openers leave to the browser (unset: the browser's own default).
struct BrowserOptions
{
    struct Insets
    {
        int top = 0, left = 0, right = 0, bottom = 0;
    };

    std::string title;
    std::string backButtonText;
    std::string textColor;
    std::string backButtonMargin;  // left and right, in the browser's units
    bool portraitLock = false;
    bool landscapeLock = false;
    bool hideHistoryButtons = false;
    Insets insets;
    bool hideTopBar = false;
    bool urlAsTitle = false;
    bool pinchZoom = false;
    bool playbackAudio = false;
    bool customBackButton = false;
    bool mixedContent = false;
    bool webContentsDebugging = false;
    bool wideViewport = false;
    bool hideSpinner = false;
    bool overviewMode = false;
    std::optional<std::string> barColor;
    std::optional<std::string> backgroundColor;
    std::optional<std::string> loadingIndicatorColor;
    std::optional<int> historyButtonsFontSize;
    std::optional<int> titleFontSize;
    std::optional<int> titlePadding;  // the title's left and right inner spacing
    std::optional<int> backButtonFontSize;
    std::optional<int> historyButtonsSpacing;
};

// The one JSON form of the options (camelCase keys, unset ones omitted), for the record of device
// actions and for the browser window.
engine::Json ToJson(const BrowserOptions& options);

// `url` with the value of a "mo_jwt_token" query parameter written as "<token>", for records and
// log lines.
std::string WithoutToken(const std::string& url);

// A browser inside the app that shows a page over it until the visitor goes back. Main thread
// only; opening returns at once.
class InAppBrowser : public Device
{
public:
    // The device's name in the record of device actions.
    static constexpr const char* kRecordName = "browser";

    virtual void Open(const std::string& url, const BrowserOptions& options) = 0;
    // Forgets the website data the browser kept (cookies, cache), as on a sign-out.
    virtual void ClearCache() = 0;
};

}  // namespace devices
