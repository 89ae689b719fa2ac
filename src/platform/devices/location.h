#pragma once

#include "platform/devices/device.h"

namespace devices {

enum class LocationStatus
{
    Stopped,
    Initializing,
    Running,
    Failed
};

// "Stopped", "Initializing", "Running", "Failed".
const char* LocationStatusName(LocationStatus status);

// One position fix. Degrees for latitude and longitude, metres for altitude and accuracy;
// `timestamp` in seconds since 1970-01-01 UTC.
struct LocationFix
{
    float latitude = 0;
    float longitude = 0;
    float altitude = 0;
    float horizontalAccuracy = 0;
    double timestamp = 0;
};

// The platform's location service. Main thread only; no call blocks (a backend that waits on a
// device does it off the main thread and hands the result over).
class LocationService : public Device
{
public:
    virtual ~LocationService() = default;
    // Switches the service on: it is initializing until its first fix, then running, or failed.
    virtual void Start(float desiredAccuracyMetres, float updateDistanceMetres) = 0;
    virtual void Stop() = 0;
    virtual LocationStatus status() const = 0;
    // The latest fix; all zero before the first one.
    virtual LocationFix lastFix() const = 0;
};

}  // namespace devices
