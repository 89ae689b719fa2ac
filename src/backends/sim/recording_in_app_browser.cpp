#include "backends/sim/recording_in_app_browser.h"

#include "platform/engine/log.h"

namespace backends::sim {

void RecordingInAppBrowser::Open(const std::string& url, const devices::BrowserOptions& options)
{
    const std::string shown = devices::WithoutToken(url);
    engine::Log::Info("In-app browser (simulated): {}", shown);
    _record.Write(kRecordName, {{"action", "open"}, {"url", shown}, {"options", devices::ToJson(options)}});
    _opened.push_back({url, options});
}

void RecordingInAppBrowser::ClearCache()
{
    engine::Log::Info("In-app browser (simulated): cache cleared");
    _record.Write(kRecordName, {{"action", "clear-cache"}});
    ++_cacheClears;
}

}  // namespace backends::sim
