/*
 * Feeds camera frames to a QR decoder and raises an event with each decoded text. Start launches a
 * task that waits for camera permission, then SetupCamera opens a device and ShowPicture attaches
 * its picture to the screen. From then on Update adjusts the image element, refreshes the crop
 * and, on sampled frames, decodes it. _camAvailable gates Update, so nothing there touches _webcam
 * before a camera has opened.
 */
#include "sensing/qr_code_scanner.h"

#include "platform/devices/qr_decoder.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_document.h"

#include <exception>

namespace garden {

void QRCodeScanner::OnEnable()
{
    // _webcam is null until SetupCamera has opened a camera; before that there is nothing to
    // resume, and SetupCamera calls Play itself.
    if (_webcam) {
        _webcam->Play();
        framesCounter = 0;
    }
}

void QRCodeScanner::OnDisable()
{
    if (_webcam) {
        _webcam->Pause();
    }
}

void QRCodeScanner::Start()
{
    StartTask(RequestCameraAndSetUp());
}

engine::Task QRCodeScanner::RequestCameraAndSetUp()
{
    auto* camera = player().Find<devices::Camera>();
    if (!camera) {
        engine::Log::Warning("QRCodeScanner: no camera capture");
        co_return;
    }
    camera->RequestAccess();
    co_await engine::Wait::Until([camera] { return camera->accessAnswered(); });
    if (camera->HasAccess()) {
        SetupCamera();
    } else {
        engine::Log::Error(
            "User not authorized the usage of camera. Should show a modal giving instructions how to "
            "authorize...!!!");
    }
}

void QRCodeScanner::SetupCamera()
{
    auto* camera = player().Find<devices::Camera>();
    if (!camera) {
        return;
    }
    const std::vector<devices::CameraDevice> devices = camera->devices();
    for (const devices::CameraDevice& device : devices) {
        engine::Log::Info("camera {}, isFrontFacing: {}", device.name,
                          device.isFrontFacing ? "True" : "False");
        if (device.isFrontFacing) {
            continue;
        }
        _webcam = camera->Open(device, kRequestedWidth, kRequestedHeight, kRequestedFramesPerSecond);
        if (_webcam) {
            _webcam->Play();
            _camAvailable = true;
        }
        // Only the first camera that is not front-facing is tried: if Open returns null, the loop
        // still ends and _camAvailable stays false.
        break;
    }
    if (_camAvailable) {
        ShowPicture();
    }
}

// The camera's picture goes to the first image element of the screen, in tree order.
void QRCodeScanner::ShowPicture()
{
    ui::Element* root = ui::ScreenRoot(*this, "QRCodeScanner");
    if (!root) {
        return;
    }
    auto* image = root->Q<ui::Image>();
    _img = image;
    if (image) {
        image->SetLivePicture(_webcam->picture());
    }
}

void QRCodeScanner::Update()
{
    if (!_camAvailable || _webcam->width() < kMinimumWidth) {
        return;
    }
    // Without an image element only the display part is skipped; the crop and the decoding below
    // go on.
    if (auto* image = dynamic_cast<ui::Image*>(_img.get())) {
        const float width = static_cast<float>(player().screenHeight());
        if (image->style().width() != ui::Length::Px(width)) {
            image->style().SetWidth(ui::Length::Px(width));
        }
        image->SetFlippedVertically(_webcam->videoVerticallyMirrored());
        const float angle = static_cast<float>(_webcam->videoRotationAngle());
        if (image->style().rotate() != angle) {
            image->style().SetRotate(angle);
        }
    }
    CopyCrop();
    if (time().frameCount % kSamplingFrames == 0) {
        ++framesCounter;
        // Samples 1 and 2 are skipped and 3 is the first to decode: enabled at frame 5 with the
        // camera ready, frames 10 and 20 pass and frame 30 decodes.
        if (framesCounter > kSkippedSamples) {
            ChechForQRCode();
        }
    }
}

// The central half of the frame in each direction.
void QRCodeScanner::CopyCrop()
{
    // A 1080 x 768 frame gives qx 270 and qy 192: the crop is 540 x 384 starting at (270, 192),
    // and the 4 * 270 * 192 = 207360 pixels reserved below equal 540 * 384.
    const int qx = _webcam->width() / 4;
    const int qy = _webcam->height() / 4;
    if (!_destTexture) {
        _destTexture = std::make_unique<Texture2D>();
        _destTexture->width = 2 * qx;
        _destTexture->height = 2 * qy;
        _destTexture->pixels.resize(static_cast<size_t>(4) * qx * qy);
    }
    // A camera that changed its size after the texture was made keeps the last crop.
    _webcam->GetPixels(qx, qy, 2 * qx, 2 * qy, _destTexture->pixels);
}

// Reads _destTexture, so a crop must exist first; Update calls CopyCrop just before.
void QRCodeScanner::ChechForQRCode()
{
    try {
        auto* decoder = player().Find<devices::QRDecoder>();
        if (!decoder) {
            engine::Log::Warning("Failed Scan Try Again: no QR decoder");
            return;
        }
        std::unique_ptr<devices::BarcodeReader> reader = decoder->NewReader();
        reader->options.possibleFormats = devices::BarcodeFormat::QRCode;
        reader->options.tryHarder = true;
        auto result = reader->Decode(_destTexture->pixels, _destTexture->width, _destTexture->height);
        if (!result) {
            engine::Log::Warning("Failed Scan Try Again: {}", result.error().message);
            return;
        }
        // The decoder ran without an error but returned no text, so there is nothing to raise or
        // log.
        if (!result.value()) {
            return;
        }
        const std::string text = *result.value();
        engine::Log::Info("QR: {}", text);
        // Raised inside the try, so a std::exception that escapes from a handler through Raise is
        // logged as a failed scan too.
        QRDetected.Raise(text);
    } catch (const std::exception& e) {
        engine::Log::Warning("Failed Scan Try Again: {}", e.what());
    }
}

}  // namespace garden
