#pragma once

#include "platform/devices/action_record.h"
#include "platform/devices/device.h"
#include "platform/engine/event.h"
#include "platform/engine/json_file.h"
#include "platform/engine/result.h"

#include <optional>
#include <string>
#include <string_view>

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
// Reads that form back; a key left out keeps its default, a value of the wrong kind or an
// unknown key is an error naming the key.
engine::Result<BrowserOptions> BrowserOptionsFromJson(const engine::Json& json);

// `url` with the value of a "mo_jwt_token" query parameter written as "<token>", for records and
// log lines.
std::string WithoutToken(const std::string& url);

// The record lines of an opening (the token written as "<token>") and of a cache clearing.
void RecordOpening(ActionRecord& record, const std::string& url, const BrowserOptions& options);
void RecordCacheClearing(ActionRecord& record);

// Whether `url` is an https address: it starts with "https://" in any case. (Without a host it
// shows the browser's page for an address that cannot be reached.)
bool IsHttpsAddress(std::string_view url);

// A browser inside the app that shows a page over it until the visitor goes back. Main thread
// only; opening returns at once.
class InAppBrowser : public Device
{
public:
    // The device's name in the record of device actions.
    static constexpr const char* kRecordName = "browser";

    // Shows `url` over the app. Only an https address is shown: anything else (a QR text may name
    // any address) is refused with a warning.
    void Open(const std::string& url, const BrowserOptions& options);
    // Forgets the website data the browser kept (cookies, cache), as on a sign-out.
    virtual void ClearCache() = 0;

    // Raised once, in the device phase, each time the visitor closed the page the browser showed
    // (its back button, Escape, its window closed). A browser that hands pages elsewhere never
    // raises it.
    engine::Event<> Closed;

protected:
    // Shows an https address.
    virtual void Show(const std::string& url, const BrowserOptions& options) = 0;
};

}  // namespace devices
