#pragma once

#include "platform/devices/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/task.h"
#include "platform/ui/element.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace garden {

// Turns the back camera into a QR reader. The first time it is enabled it asks for camera
// access and opens the first camera that is not front-facing, showing its live picture in the
// first image element of the screen's UI document. While enabled it copies the central half of
// each frame into _destTexture, and at every frame number that is a multiple of 10 (skipping
// the first two of those after each enabling) decodes that crop; each decoded text is raised
// through QRDetected. Disabling pauses the camera. The camera and the decoder are the player's
// devices::Camera and devices::QRDecoder. Main thread only.
class QRCodeScanner : public engine::Component
{
public:
    // The central crop of the latest frame: 32-bit RGBA pixels, made once on first use.
    struct Texture2D
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };

    engine::Event<const std::string&> QRDetected;
    int framesCounter = 0;  // sampling points since the last enabling

    void SetupCamera();
    void ChechForQRCode();

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    static constexpr int kRequestedWidth = 1080;
    static constexpr int kRequestedHeight = 768;
    static constexpr int kRequestedFramesPerSecond = 30;
    static constexpr int kMinimumWidth = 200;  // a narrower picture is not processed
    static constexpr int kSamplingFrames = 10;
    static constexpr int kSkippedSamples = 2;  // after each enabling

    // For tests and the benchmark.
    bool cameraAvailable() const { return _camAvailable; }
    const Texture2D* destTexture() const { return _destTexture.get(); }

private:
    engine::Task RequestCameraAndSetUp();
    void ShowPicture();
    void CopyCrop();

    bool _camAvailable = false;
    std::shared_ptr<devices::CameraTexture> _webcam;
    std::unique_ptr<Texture2D> _destTexture;
    ui::ElementRef _img;
};

}  // namespace garden
