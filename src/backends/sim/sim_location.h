#pragma once

#include "platform/devices/location.h"

#include <functional>

namespace backends::sim {

// A location service fed by the app: the script's `gps` lines and the simulated garden walk.
// Started, it is initializing until it has a fix and running after; it can be told to fail or
// to stay initializing, for the failure paths. Main thread only.
class SimLocation : public devices::LocationService
{
public:
    enum class Mode
    {
        Normal,
        Fail,             // Start ends in failed
        StayInitializing  // never gets past initializing
    };
    // Seconds since 1970 UTC, with a fraction.
    using UtcClock = std::function<double()>;

    explicit SimLocation(UtcClock utcNow = SystemUtcNow);

    // A fix stamped with the current UTC time; two fixes never share a stamp.
    void Feed(float latitude, float longitude, float horizontalAccuracy = kDefaultAccuracy,
              float altitude = 0);
    void SetMode(Mode mode);
    Mode mode() const { return _mode; }

    void Start(float desiredAccuracyMetres, float updateDistanceMetres) override;
    void Stop() override;
    devices::LocationStatus status() const override { return _status; }
    devices::LocationFix lastFix() const override { return _fix; }

    static constexpr float kDefaultAccuracy = 5;  // metres, a phone outdoors
    static double SystemUtcNow();

private:
    void Settle();

    UtcClock _utcNow;
    Mode _mode = Mode::Normal;
    bool _started = false;
    bool _hasFix = false;
    devices::LocationStatus _status = devices::LocationStatus::Stopped;
    devices::LocationFix _fix;
};

}  // namespace backends::sim
