#pragma once

#include "platform/devices/camera.h"
#include "platform/devices/camera_permission.h"
#include "platform/engine/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace backends::sim {

struct PictureCameraSettings
{
    std::string name = "Picture camera";
    bool frontFacing = false;
    int width = 0;  // 0 x 0: the pictures' own size; otherwise every picture is scaled to it
    int height = 0;
    bool mirrored = false;        // reported as vertically mirrored
    int rotation = 0;             // reported rotation angle, degrees
    double framesPerSecond = 30;  // how fast a folder's frames follow each other
};

// A camera showing a PNG or JPEG file, or the frames of a folder (in name order, looping) at
// its frame rate, for tests, demos and kiosks without a camera. It shows nothing (width 0)
// until given a source. Main thread only.
class PictureCamera : public devices::PermittedCamera
{
public:
    // Seconds of the run's time, which a folder's frames follow.
    using Clock = std::function<double()>;

    explicit PictureCamera(PictureCameraSettings settings = {},
                           devices::CameraPermission permission = devices::CameraPermission(),
                           Clock clock = {});
    ~PictureCamera() override;

    // Shows `source`: a picture file, a folder of them, or "none" (nothing). A file that cannot
    // be read is an error naming it; the camera keeps what it showed.
    engine::Result<void> Show(const std::string& source);
    // Frames delivered to open cameras: the one due at `seconds`.
    void Step(double seconds);
    // Step at the clock's time; once a frame.
    void Deliver() override;

    const PictureCameraSettings& settings() const { return _settings; }

    std::vector<devices::CameraDevice> devices() override;
    std::shared_ptr<devices::CameraTexture> Open(const devices::CameraDevice& device, int width, int height,
                                                 int framesPerSecond) override;

    struct Frame
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;  // RGBA
    };
    // Reads a PNG or JPEG file as RGBA pixels, scaled to `width` x `height` unless they are 0.
    static engine::Result<Frame> ReadPicture(const std::string& file, int width = 0, int height = 0);

private:
    class Texture;

    PictureCameraSettings _settings;
    Clock _clock;
    std::shared_ptr<const std::vector<Frame>> _frames;  // empty: nothing to show
    std::vector<std::weak_ptr<Texture>> _open;
};

}  // namespace backends::sim
