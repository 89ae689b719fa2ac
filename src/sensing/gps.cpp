/*
 * Polls the device's location service and republishes its fix as a static event. Start launches a
 * task that switches the service on and logs how that went; Update does not wait for the task but
 * checks the service's status itself each frame. Both rely on the pointer that Service() stores.
 */
#include "sensing/gps.h"

#include "platform/engine/log.h"
#include "platform/engine/player.h"

namespace garden {

using devices::LocationStatus;

engine::Event<float, float, float, float, double> GPS::LocationChanged;

// Looks the service up until it is found, then keeps the pointer; _reportedMissing limits the
// warning to one, however often the lookup fails.
devices::LocationService* GPS::Service()
{
    if (!_service) {
        _service = player().Find<devices::LocationService>();
        if (!_service && !_reportedMissing) {
            engine::Log::Warning("GPS: no location service");
            _reportedMissing = true;
        }
    }
    return _service;
}

void GPS::Start()
{
    if (Service()) {
        StartTask(LocationServices());
    }
}

// Needs _service to be set, which Start ensures by calling Service() first.
engine::Task GPS::LocationServices()
{
    devices::LocationService& service = *_service;
    service.Start(kDesiredAccuracy, kUpdateDistance);
    int maxWait = kMaxWaits;
    while (service.status() == LocationStatus::Initializing && maxWait > 0) {
        engine::Log::Info(".");
        // Suspends the task between checks, so the waits do not block the frame loop.
        co_await engine::Wait::RealSeconds(1);
        --maxWait;
    }
    if (maxWait < 1) {
        engine::Log::Info("Timed out");
        co_return;
    }
    if (service.status() != LocationStatus::Running) {
        engine::Log::Info("Unable to determine device location. Failed with status {}",
                          devices::LocationStatusName(service.status()));
    }
}

void GPS::Update()
{
    if (!_service || _service->status() != LocationStatus::Running || !LocationChanged.HasSubscribers()) {
        return;
    }
    const devices::LocationFix fix = _service->lastFix();
    LocationChanged.Raise(fix.latitude, fix.longitude, fix.altitude, fix.horizontalAccuracy, fix.timestamp);
}

void GPS::OnDisable()
{
    StopLocationServices();
}

void GPS::StopLocationServices()
{
    if (Service()) {
        _service->Stop();
    }
    engine::Log::Info("Just stopped on purpose!");
}

}  // namespace garden
