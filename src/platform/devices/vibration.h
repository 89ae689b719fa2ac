#pragma once

#include "platform/devices/device.h"

namespace devices {

// The phone's vibrator: one short buzz of the platform's default pattern. Every vibration goes to
// the record of device actions as {"device":"vibration"}. Main thread only.
class Vibration : public Device
{
public:
    static constexpr const char* kRecordName = "vibration";

    virtual void Vibrate() = 0;
};

}  // namespace devices
