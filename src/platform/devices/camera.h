#pragma once

#include "platform/devices/device.h"
#include "platform/ui/live_picture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace devices {

struct CameraDevice
{
    std::string name;
    bool isFrontFacing = false;
};

// An opened camera: its latest frame is a live picture for the UI, and the pixels of any
// rectangle of it can be copied out. Width and height are 0 until the first frame arrived.
// Backends deliver frames between the app's frames; main thread only.
class CameraTexture
{
public:
    virtual ~CameraTexture() = default;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual bool isPlaying() const = 0;
    // The delivered picture is upside down.
    virtual bool videoVerticallyMirrored() const = 0;
    // Degrees clockwise the picture must be turned to stand upright.
    virtual int videoRotationAngle() const = 0;

    int width() const { return _frame->width(); }
    int height() const { return _frame->height(); }
    // Copies the pixels of the rectangle (`x`, `y` from the frame's top-left) into `out`, row
    // after row, `w` * `h` RGBA values; false (and nothing copied) when the rectangle is not
    // inside the frame or `out` has another size.
    bool GetPixels(int x, int y, int w, int h, std::span<std::uint32_t> out) const;
    // The frames as a picture the UI can show; it lives as long as its last holder.
    const std::shared_ptr<ui::LivePicture>& picture() const { return _frame; }

protected:
    ui::LivePicture& frame() { return *_frame; }

private:
    std::shared_ptr<ui::LivePicture> _frame = std::make_shared<ui::LivePicture>();
};

// The platform's camera capture with its permission. Main thread only.
class Camera : public Device
{
public:
    virtual ~Camera() = default;

    // Asks the user for camera access; the answer comes later (accessAnswered()).
    virtual void RequestAccess() = 0;
    virtual bool accessAnswered() const = 0;
    virtual bool HasAccess() const = 0;

    virtual std::vector<CameraDevice> devices() = 0;
    // Opens `device` asking for a size and frame rate (the camera may deliver another); paused
    // until Play. Null when it cannot be opened (the reason is logged).
    virtual std::shared_ptr<CameraTexture> Open(const CameraDevice& device, int width, int height,
                                                int framesPerSecond) = 0;
};

}  // namespace devices
