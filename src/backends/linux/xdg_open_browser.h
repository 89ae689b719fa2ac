#pragma once

#include "platform/devices/action_record.h"
#include "platform/devices/external_browser.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace backends::linux {

// The desktop's browser through xdg-open, run with the address as its one argument (no shell
// sees the address). A launch that fails, or an xdg-open that exits with an error, is a warning;
// finished launches are reaped in the device phase.
class XdgOpenBrowser : public devices::ExternalBrowser
{
public:
    explicit XdgOpenBrowser(devices::ActionRecord& record, std::string program = "xdg-open")
        : _record(record), _program(std::move(program))
    {}
    ~XdgOpenBrowser() override;

    // Whether xdg-open is on the PATH.
    static bool Available();

    void Open(const std::string& url) override;
    void Deliver() override;

    // Launches not yet reaped.
    size_t running() const { return _launches.size(); }

private:
    struct Launch
    {
        pid_t pid;
        std::string url;
    };
    void Reap(bool wait);

    devices::ActionRecord& _record;
    std::string _program;
    std::vector<Launch> _launches;
};

}  // namespace backends::linux
