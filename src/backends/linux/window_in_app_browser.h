#pragma once

#include "platform/devices/action_record.h"
#include "platform/devices/browser_request.h"
#include "platform/devices/external_browser.h"
#include "platform/devices/in_app_browser.h"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace backends::linux {

// The in-app browser as a window of its own: the garden-browser program (WebKitGTK), started as
// a child on the first page, with each request a line on its standard input (never an argument,
// where other users could read a token) and its events a line back. The child is watched in the
// device phase without waiting; its end raises Closed once and leaves no zombie. When the program
// cannot start or ends before its window showed, the page opens in the external browser with one
// warning, and so does every later page.
class WindowInAppBrowser : public devices::InAppBrowser
{
public:
    struct Settings
    {
        std::string program;               // garden-browser
        devices::TrustedSite site;         // the garden site and its CA file
        std::filesystem::path dataFolder;  // website data; DefaultDataFolder() in the app
        bool probe = false;                // the window reports what pages show (for tests)
    };

    WindowInAppBrowser(Settings settings, devices::ExternalBrowser& fallback, devices::ActionRecord& record);
    // Ends a window still open (its standard input closes; after a grace time it is killed).
    ~WindowInAppBrowser() override;

    // $XDG_CACHE_HOME/garden-guide/browser (~/.cache when unset).
    static std::filesystem::path DefaultDataFolder();
    // Whether `program` can be run.
    static bool Available(const std::string& program);

    void ClearCache() override;
    void Deliver() override;

    // Whether the window's program runs.
    bool running() const { return _pid > 0; }
    // Every event the window reported so far, in order (for tests).
    const std::vector<engine::Json>& events() const { return _events; }

private:
    void Show(const std::string& url, const devices::BrowserOptions& options) override;
    // 0, or the error number of the failed start.
    int Start();
    bool Send(const devices::BrowserRequest& request);
    void Read();
    void Ended(int status);
    void Stop();
    void Fallback(const std::string& url, const std::string& why);

    Settings _settings;
    devices::ExternalBrowser& _fallback;
    devices::ActionRecord& _record;
    pid_t _pid = 0;
    int _socket = -1;       // the child's standard input and output
    std::string _received;  // a line not yet complete
    bool _shown = false;    // the child's window came up
    bool _closedSeen = false;
    bool _unavailable = false;
    std::string _lastUrl;  // for the external browser when the window never came
    std::vector<engine::Json> _events;
};

}  // namespace backends::linux
