/*
 * The log and the record get the address without its token, while the list for tests keeps it
 * whole.
 */
#include "backends/sim/recording_browser.h"

#include "platform/devices/in_app_browser.h"
#include "platform/engine/log.h"

namespace backends::sim {

void RecordingBrowser::Open(const std::string& url)
{
    engine::Log::Info("External browser (simulated): {}", devices::WithoutToken(url));
    _record.Write(devices::ExternalBrowser::kRecordName, {{"url", devices::WithoutToken(url)}});
    _opened.push_back(url);
}

}  // namespace backends::sim
