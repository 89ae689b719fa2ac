#pragma once

#include "platform/devices/device.h"

#include <string>

namespace devices {

// The platform's key-value store of integer preferences ("Beacons", "Vibration", "SoundEffects",
// "DidShowQRCameraInstructions"). Reads and writes work on the values in memory; Flush writes
// them all to persistent storage. Main thread only.
class PreferenceStore : public Device
{
public:
    // The integer stored under `key`, or `defaultValue` when there is none.
    virtual int GetInt(const std::string& key, int defaultValue) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    // Writes every value to persistent storage. False when that failed (an error line is
    // logged): the values stay in memory and the next flush tries again.
    virtual bool Flush() = 0;
};

}  // namespace devices
