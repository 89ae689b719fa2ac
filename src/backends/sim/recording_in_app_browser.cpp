/*
 * Notes openings and cache clearings in the log and the record, then keeps them for tests.
 */
#include "backends/sim/recording_in_app_browser.h"

#include "platform/engine/log.h"

namespace backends::sim {

void RecordingInAppBrowser::Show(const std::string& url, const devices::BrowserOptions& options)
{
    const std::string shown = devices::WithoutToken(url);
    engine::Log::Info("In-app browser (simulated): {}", shown);
    // The helper gets the full address, as does the kept opening; only the log line uses the
    // shortened one.
    devices::RecordOpening(_record, url, options);
    _opened.push_back({url, options});
}

void RecordingInAppBrowser::ClearCache()
{
    engine::Log::Info("In-app browser (simulated): cache cleared");
    devices::RecordCacheClearing(_record);
    ++_cacheClears;
}

}  // namespace backends::sim
