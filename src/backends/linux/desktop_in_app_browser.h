#pragma once

#include "platform/devices/external_browser.h"
#include "platform/devices/in_app_browser.h"

namespace backends::linux {

// The in-app browser of a desktop without a browser window of the app's own: pages open in the
// desktop's browser (display options do not travel there), with one information line saying so.
class DesktopInAppBrowser : public devices::InAppBrowser
{
public:
    explicit DesktopInAppBrowser(devices::ExternalBrowser& external) : _external(external) {}

    // The desktop's browser keeps its own data; nothing of it is the app's to clear.
    void ClearCache() override {}

private:
    void Show(const std::string& url, const devices::BrowserOptions& options) override;

    devices::ExternalBrowser& _external;
    bool _told = false;
};

}  // namespace backends::linux
