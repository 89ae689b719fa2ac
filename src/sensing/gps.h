#pragma once

#include "platform/devices/location.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/task.h"

namespace garden {

// Switches the location service on when it starts, waits for it to come up, then publishes the
// service's last fix through the static LocationChanged every frame while the service runs
// and somebody listens (repeating the same fix until there is a newer one). Disabling it stops
// the service; start-up runs once in the component's life. The service is the player's
// devices::LocationService; without one the component does nothing. Main thread only.
class GPS : public engine::Component
{
public:
    // (latitude, longitude, altitude, horizontalAccuracy, timestamp)
    static engine::Event<float, float, float, float, double> LocationChanged;

    // The start-up task: starts the service and reports how it came up; publishes nothing.
    engine::Task LocationServices();
    void StopLocationServices();

    void Start() override;
    void Update() override;
    void OnDisable() override;

    static constexpr float kDesiredAccuracy = 0.1f;  // metres
    static constexpr float kUpdateDistance = 0.1f;   // metres
    static constexpr int kMaxWaits = 15;             // one-second waits of real time

private:
    devices::LocationService* Service();

    devices::LocationService* _service = nullptr;
    bool _reportedMissing = false;
};

}  // namespace garden
