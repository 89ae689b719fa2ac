#pragma once

#include "platform/devices/action_record.h"
#include "platform/devices/vibration.h"

namespace backends::sim {

// A vibrator nobody feels: each vibration goes to the record of device actions and is counted.
class RecordingVibration : public devices::Vibration
{
public:
    explicit RecordingVibration(devices::ActionRecord& record) : _record(record) {}

    void Vibrate() override
    {
        _record.Write(kRecordName);
        ++_count;
    }
    int count() const { return _count; }

private:
    devices::ActionRecord& _record;
    int _count = 0;
};

}  // namespace backends::sim
