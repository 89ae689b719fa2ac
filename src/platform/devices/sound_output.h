#pragma once

#include "platform/devices/device.h"

#include <string>

namespace devices {

// The loudspeaker: plays sound clips, each a WAV file named by its path under the assets
// ("sounds/beacon_chime.wav"). Every clip played goes to the record of device actions as
// {"device":"sound","clip":CLIP}. A clip that is missing or cannot be read is one warning line
// (the first time it is asked for) and silence; playing never fails. Main thread only.
class SoundOutput : public Device
{
public:
    static constexpr const char* kRecordName = "sound";

    virtual void Play(const std::string& clip) = 0;
};

}  // namespace devices
