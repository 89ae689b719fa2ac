// The scanner on the real path: the picture camera shows a frame of a garden sign, zxing-cpp
// decodes the crop.
#include "backends/linux/zxing_qr_decoder.h"
#include "backends/sim/picture_camera.h"
#include "platform/ui/image.h"
#include "sensing/qr_code_scanner.h"
#include "support/screen_fixture.h"

#include <gtest/gtest.h>

namespace garden {
namespace {

class QRCodeScannerCameraTest : public ScreenFixture
{
protected:
    QRCodeScannerCameraTest()
    {
        player.Provide<devices::Camera>(&camera);
        player.Provide<devices::QRDecoder>(&decoder);
        // The camera hands over its picture once per frame in the Devices phase, so stepping the
        // player is all a test needs to move pictures along.
        player.AddFrameHook(engine::FramePhase::Devices, [this] { camera.Deliver(); });
        AddScreen("Explorer", GARDEN_TEST_DATA_DIR "/scanner.uxml")
            ->AddComponent<QRCodeScanner>()
            ->QRDetected.Add([this](const std::string& text) { detected.push_back(text); });
    }
    static std::string Frame(const char* name)
    {
        return std::string(GARDEN_ASSETS_DIR) + "/../tests/backends/linux/data/qr_frames/" + name + ".jpg";
    }

    // The time is read through a callback at each use, so the camera follows the player's clock
    // instead of keeping the value from construction.
    backends::sim::PictureCamera camera{
        {}, devices::CameraPermission(), [this] { return player.time().unscaledTime; }};
    backends::linux::ZXingQRDecoder decoder;
    std::vector<std::string> detected;
};

TEST_F(QRCodeScannerCameraTest, ASignInViewIsReadAtEverySamplingPointAfterTheFirstTwo)
{
    ASSERT_TRUE(camera.Show(Frame("clean")).ok());
    // Sampling falls on frames 10, 20 and 30. The first two are skipped, so frame 30, run by the
    // next Step(), is the first one decoded.
    Step(29);
    EXPECT_TRUE(detected.empty()) << "frames 10 and 20 are skipped";
    Step();
    EXPECT_EQ(detected, std::vector<std::string>{"AG-WELCOME"});
    EXPECT_EQ(log.Count("QR: AG-WELCOME"), 1);
    auto* image = dynamic_cast<ui::Image*>(Find("CameraPicture"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->livePicture()->width(), 1080);

    ASSERT_TRUE(camera.Show(Frame("none")).ok());
    // Covers the sampling points at frames 40, 50 and 60; the ten frames after the next Show()
    // reach the one at 70.
    Step(30);
    EXPECT_EQ(detected.size(), 1u) << "no code in view, nothing raised";
    ASSERT_TRUE(camera.Show(Frame("perspective")).ok());
    Step(10);
    EXPECT_EQ(detected.back(), "AG-ARBORETUM");
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0) << log.Dump();
}

}  // namespace
}  // namespace garden
