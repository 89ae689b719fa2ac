#pragma once

#include "platform/devices/action_record.h"
#include "platform/devices/external_browser.h"

#include <string>
#include <vector>

namespace backends::sim {

// An external browser that launches nothing: each address goes to the record of device actions
// and the log, and is kept for tests.
class RecordingBrowser : public devices::ExternalBrowser
{
public:
    explicit RecordingBrowser(devices::ActionRecord& record) : _record(record) {}

    void Open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return _opened; }

private:
    devices::ActionRecord& _record;
    std::vector<std::string> _opened;
};

}  // namespace backends::sim
