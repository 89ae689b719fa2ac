/*
 * Works the status out afresh from three inputs: started or not, the mode, and whether a fix has
 * come. Each method that changes one of them ends in Settle.
 */
#include "backends/sim/sim_location.h"

#include <chrono>
#include <cmath>

namespace backends::sim {

using devices::LocationStatus;

double SimLocation::SystemUtcNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

SimLocation::SimLocation(UtcClock utcNow) : _utcNow(std::move(utcNow))
{}

void SimLocation::Feed(float latitude, float longitude, float horizontalAccuracy, float altitude)
{
    double stamp = _utcNow();
    // If the clock stands still or goes back, the stamp becomes the next double above the last
    // one.
    if (_hasFix && stamp <= _fix.timestamp) {
        stamp = std::nextafter(_fix.timestamp, _fix.timestamp + 1);
    }
    _fix = {latitude, longitude, altitude, horizontalAccuracy, stamp};
    _hasFix = true;
    Settle();
}

void SimLocation::SetMode(Mode mode)
{
    _mode = mode;
    Settle();
}

void SimLocation::Start(float, float)
{
    _started = true;
    Settle();
}

void SimLocation::Stop()
{
    _started = false;
    Settle();
}

void SimLocation::Settle()
{
    // The order decides: stopped wins over a failing mode. A fix fed while stopped counts, so
    // Start can go straight to running.
    if (!_started) {
        _status = LocationStatus::Stopped;
    } else if (_mode == Mode::Fail) {
        _status = LocationStatus::Failed;
    } else if (_mode == Mode::StayInitializing || !_hasFix) {
        _status = LocationStatus::Initializing;
    } else {
        _status = LocationStatus::Running;
    }
}

}  // namespace backends::sim
