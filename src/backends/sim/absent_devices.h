#pragma once

#include "platform/devices/camera.h"
#include "platform/devices/location.h"

namespace backends::sim {

// The location service of a machine that has none: it never starts.
class AbsentLocation : public devices::LocationService
{
public:
    void Start(float, float) override {}
    void Stop() override {}
    devices::LocationStatus status() const override { return devices::LocationStatus::Stopped; }
    devices::LocationFix lastFix() const override { return {}; }
};

// The camera capture of a machine without cameras: access is granted, there is no device.
class AbsentCamera : public devices::Camera
{
public:
    void RequestAccess() override {}
    bool accessAnswered() const override { return true; }
    bool HasAccess() const override { return true; }
    std::vector<devices::CameraDevice> devices() override { return {}; }
    std::shared_ptr<devices::CameraTexture> Open(const devices::CameraDevice&, int, int, int) override
    {
        return nullptr;
    }
};

}  // namespace backends::sim
