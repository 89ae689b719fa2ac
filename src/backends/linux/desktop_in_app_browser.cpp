/*
 * Passes every page to the external browser, logging once per object, before the first page, that
 * it opens there.
 */
#include "backends/linux/desktop_in_app_browser.h"

#include "platform/engine/log.h"

namespace backends::linux {

void DesktopInAppBrowser::Show(const std::string& url, const devices::BrowserOptions&)
{
    if (!_told) {
        engine::Log::Info("In-app browser: not available here; pages open in the desktop's browser");
        _told = true;
    }
    _external.Open(url);
}

}  // namespace backends::linux
