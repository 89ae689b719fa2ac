#pragma once

#include "platform/devices/camera.h"
#include "platform/devices/camera_permission.h"

#include <memory>
#include <string>
#include <vector>

namespace backends::linux {

struct V4l2CameraSettings
{
    std::string devicePattern = "/dev/video";  // /dev/video0 ... /dev/video63 are looked at
    // Cameras that face the user: their names, besides those whose name says "front".
    std::vector<std::string> frontFacing;
    bool mirrored = false;  // reported as vertically mirrored
    int rotation = 0;       // reported rotation angle, degrees
};

// Video capture devices through libv4l2, which converts whatever the camera delivers to RGB.
// Streaming uses memory-mapped buffers on a non-blocking descriptor: Step takes the newest frame
// there is and never waits. A camera unplugged while open is a warning and a paused picture.
// Main thread only.
class V4l2Camera : public devices::PermittedCamera
{
public:
    explicit V4l2Camera(V4l2CameraSettings settings = {},
                        devices::CameraPermission permission = devices::CameraPermission());
    ~V4l2Camera() override;

    // Whether any capture device is there (a window picks this camera only then).
    static bool AnyDevice(const V4l2CameraSettings& settings = {});
    // Takes the newest frame of each open camera; once a frame.
    void Deliver() override;

    std::vector<devices::CameraDevice> devices() override;
    std::shared_ptr<devices::CameraTexture> Open(const devices::CameraDevice& device, int width, int height,
                                                 int framesPerSecond) override;

private:
    class Texture;
    struct Found
    {
        std::string path;
        std::string name;
    };
    static std::vector<Found> Scan(const V4l2CameraSettings& settings);

    V4l2CameraSettings _settings;
    std::vector<Found> _found;  // of the last devices()
    std::vector<std::weak_ptr<Texture>> _open;
};

}  // namespace backends::linux
