#pragma once

#include "platform/devices/action_record.h"
#include "platform/devices/in_app_browser.h"

#include <string>
#include <vector>

namespace backends::sim {

// An in-app browser that shows nothing: every opening and cache clearing goes to the record of
// device actions and the log (a token in the address written as "<token>"), and is kept for tests.
class RecordingInAppBrowser : public devices::InAppBrowser
{
public:
    struct Opening
    {
        std::string url;
        devices::BrowserOptions options;
    };

    explicit RecordingInAppBrowser(devices::ActionRecord& record) : _record(record) {}

    void ClearCache() override;

    const std::vector<Opening>& opened() const { return _opened; }
    int cacheClears() const { return _cacheClears; }

private:
    void Show(const std::string& url, const devices::BrowserOptions& options) override;

    devices::ActionRecord& _record;
    std::vector<Opening> _opened;
    int _cacheClears = 0;
};

}  // namespace backends::sim
