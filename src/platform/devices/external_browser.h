#pragma once

#include "platform/devices/device.h"

#include <string>

namespace devices {

// The phone's (or desktop's) own web browser, outside the app: opening an address hands it over
// and returns at once. A failure to launch is a warning of the backend; nothing reports back.
class ExternalBrowser : public Device
{
public:
    // The device's name in the record of device actions: {"device": "external-browser", "url": URL}.
    static constexpr const char* kRecordName = "external-browser";

    virtual void Open(const std::string& url) = 0;
};

}  // namespace devices
