/*
 * Exercises QRCodeScanner with a fake camera and a fake decoder, so that the content of every
 * frame and the arguments of every decode are known. A test sets the fakes' fields, adds the
 * scanner to a screen and steps frames. The scanner asks for access, opens a texture, crops its
 * middle and hands the crop to a reader, while the fakes record what reached them. Sampling points
 * are the frames whose number is a multiple of 10, and the first two after each enabling are
 * skipped, so the tests count frames exactly.
 */
#include "sensing/qr_code_scanner.h"

#include "platform/devices/qr_decoder.h"
#include "platform/ui/image.h"
#include "support/screen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace garden {
namespace {

// A camera texture whose frames the test delivers; pixel (x, y) holds y * width + x.
class FakeTexture : public devices::CameraTexture
{
public:
    void Play() override { ++plays, playing = true; }
    void Pause() override { ++pauses, playing = false; }
    bool isPlaying() const override { return playing; }
    bool videoVerticallyMirrored() const override { return mirrored; }
    int videoRotationAngle() const override { return rotation; }

    void Deliver(int width, int height)
    {
        auto pixels = frame().Replace(width, height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Storing the index makes each pixel name its own origin: in a frame 640 wide, the
            // value 76960 is 120 * 640 + 160, so it came from (160, 120).
            pixels[i] = static_cast<std::uint32_t>(i);
        }
    }

    bool playing = false;
    int plays = 0;
    int pauses = 0;
    bool mirrored = false;
    int rotation = 0;
};

class FakeCamera : public devices::Camera
{
public:
    // Only counts the request. The answer comes from the fields, so a test can hold the scanner in
    // its wait by leaving `answered` false.
    void RequestAccess() override { ++requests; }
    bool accessAnswered() const override { return answered; }
    bool HasAccess() const override { return granted; }
    std::vector<devices::CameraDevice> devices() override { return list; }
    std::shared_ptr<devices::CameraTexture> Open(const devices::CameraDevice& device, int width, int height,
                                                 int fps) override
    {
        opened.push_back(device.name);
        requested = {width, height, fps};
        texture = std::make_shared<FakeTexture>();
        // The texture has a frame before the scanner gets it; that same frame stays until a test
        // delivers another.
        texture->Deliver(frameWidth, frameHeight);
        return texture;
    }

    int requests = 0;
    bool answered = true;
    bool granted = true;
    std::vector<devices::CameraDevice> list{{"Back Camera", false}};
    std::vector<std::string> opened;
    std::vector<int> requested;
    int frameWidth = 1080;
    int frameHeight = 768;
    // Shared with the scanner, so a test can change mirroring or rotation while it runs. Null
    // until Open() has been called.
    std::shared_ptr<FakeTexture> texture;
};

// Reads `text` out of every picture, or fails with `failure` when it is set; remembers what it saw.
class FakeDecoder : public devices::QRDecoder
{
public:
    class Reader : public devices::BarcodeReader
    {
    public:
        explicit Reader(FakeDecoder& owner) : _owner(owner) {}
        engine::Result<std::optional<std::string>> Decode(std::span<const std::uint32_t> pixels, int width,
                                                          int height) override
        {
            // The options are recorded as they stand at the call, so a test sees what the scanner
            // had set by then. An empty picture is recorded with first pixel 0.
            _owner.calls.push_back({width, height, options.possibleFormats == devices::BarcodeFormat::QRCode,
                                    options.tryHarder, pixels.empty() ? 0u : pixels[0]});
            // A set failure wins over `text`, so a test can switch to failing without clearing the
            // text.
            if (!_owner.failure.empty()) {
                return engine::Error{_owner.failure, ""};
            }
            // Empty text is a success without a value, meaning no code in view, which the scanner
            // must treat differently from an error.
            return _owner.text.empty() ? std::optional<std::string>()
                                       : std::optional<std::string>(_owner.text);
        }

    private:
        // The reader writes into its owner, so the decoder has to outlive it. In return, the calls
        // of all its readers end up in one list.
        FakeDecoder& _owner;
    };
    struct Call
    {
        int width, height;
        bool qrOnly, tryHarder;
        std::uint32_t firstPixel;
    };

    std::unique_ptr<devices::BarcodeReader> NewReader() override { return std::make_unique<Reader>(*this); }

    std::string text = "AG-WELCOME";
    std::string failure;
    std::vector<Call> calls;
};

class QRCodeScannerTest : public ScreenFixture
{
protected:
    QRCodeScannerTest()
    {
        player.Provide<devices::Camera>(&camera);
        player.Provide<devices::QRDecoder>(&decoder);
    }

    // The scanner on the screen's object; the frame counter stands at `frame` after the set-up
    // frames, so tests can count sampling points.
    QRCodeScanner* AddScanner(bool enabled = true)
    {
        object = AddScreen("Explorer", GARDEN_TEST_DATA_DIR "/scanner.uxml");
        auto scanner = std::make_unique<QRCodeScanner>();
        // Set before the component is attached, so a scanner added as disabled is never enabled on
        // the way in, as with one disabled in the scene.
        scanner->SetEnabled(enabled);
        auto* added = static_cast<QRCodeScanner*>(object->AddComponent(std::move(scanner)));
        added->QRDetected.Add([this](const std::string& text) { detected.push_back(text); });
        return added;
    }
    // Steps until the frame about to run has a number that is a multiple of 10.
    void StepToSamplingFrame()
    {
        // Looks one frame ahead: with frameCount at 9 the loop stops, and the caller's next Step()
        // runs frame 10, the sampling frame.
        while ((player.time().frameCount + 1) % 10 != 0) {
            Step();
        }
    }

    FakeCamera camera;
    FakeDecoder decoder;
    engine::GameObject* object = nullptr;
    std::vector<std::string> detected;
};

TEST_F(QRCodeScannerTest, OpensTheBackCameraAndShowsItInTheFirstImage)
{
    // A front camera first and two back cameras after it: the scanner has to pass over the first,
    // open the second and stop there.
    camera.list = {{"Selfie", true}, {"Back", false}, {"Tele", false}};
    AddScanner();
    Step(2);
    EXPECT_EQ(camera.requests, 1);
    EXPECT_EQ(camera.opened, std::vector<std::string>{"Back"});
    EXPECT_EQ(camera.requested, (std::vector<int>{1080, 768, 30}));
    EXPECT_TRUE(log.Has("camera Selfie, isFrontFacing: True"));
    EXPECT_TRUE(log.Has("camera Back, isFrontFacing: False"));
    EXPECT_FALSE(log.Has("camera Tele, isFrontFacing: False"))
        << "devices after the opened one are not walked";
    EXPECT_TRUE(camera.texture->playing);
    auto* image = dynamic_cast<ui::Image*>(Find("CameraPicture"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->livePicture(), camera.texture->picture());
    // The document has two images; only the first may receive the camera picture.
    EXPECT_EQ(dynamic_cast<ui::Image*>(Find("SecondImage"))->livePicture(), nullptr);
}

TEST_F(QRCodeScannerTest, OnlyFrontCamerasOrNoneOpenNothing)
{
    for (const auto& list : {std::vector<devices::CameraDevice>{{"Selfie", true}, {"Selfie 2", true}},
                             std::vector<devices::CameraDevice>{}}) {
        camera.list = list;
        camera.opened.clear();
        QRCodeScanner* scanner = AddScanner();
        // 25 frames are enough to include at least two sampling points, and the scanner must get
        // through them without a texture.
        Step(25);
        EXPECT_TRUE(camera.opened.empty());
        EXPECT_FALSE(scanner->cameraAvailable());
        EXPECT_TRUE(decoder.calls.empty());
        // Removes this round's screen and scanner, and lets a frame finish the removal, before the
        // next list is tried.
        player.Destroy(object);
        Step();
    }
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << log.Dump();
}

TEST_F(QRCodeScannerTest, RefusedAccessIsAnErrorAndNothingIsOpened)
{
    // Two stages: first the question stays open and the scanner must keep waiting, then it is
    // answered with a refusal.
    camera.answered = false;
    AddScanner();
    Step(3);
    EXPECT_TRUE(camera.opened.empty()) << "it waits for the answer";
    camera.answered = true;
    camera.granted = false;
    Step(2);
    EXPECT_EQ(
        log.Count(engine::LogLevel::Error,
                  "User not authorized the usage of camera. Should show a modal giving instructions how to "
                  "authorize...!!!"),
        1);
    EXPECT_TRUE(camera.opened.empty());
    EXPECT_FALSE(log.Has("camera Back Camera, isFrontFacing: False"));
}

TEST_F(QRCodeScannerTest, CropsTheCentralHalfOfA640By480Frame)
{
    camera.frameWidth = 640;
    camera.frameHeight = 480;
    QRCodeScanner* scanner = AddScanner();
    Step(3);
    const QRCodeScanner::Texture2D* crop = scanner->destTexture();
    ASSERT_NE(crop, nullptr);
    // Half of each side, centred: (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120 give the corner
    // where the crop starts.
    EXPECT_EQ(crop->width, 320);
    EXPECT_EQ(crop->height, 240);
    EXPECT_EQ(crop->pixels.front(), 120u * 640 + 160) << "the crop starts at (160, 120)";
    // The last pixel is 239 rows and 319 columns further on, at (479, 359). Checking both ends
    // shows that rows are taken with the frame's stride of 640, not the crop's 320.
    EXPECT_EQ(crop->pixels.back(), (120u + 239) * 640 + 160 + 319);
}

TEST_F(QRCodeScannerTest, DecodesFromTheThirdSamplingPointAfterEachEnablingAndEveryTenthFrameAfter)
{
    QRCodeScanner* scanner = AddScanner();
    StepToSamplingFrame();
    Step();    // first sampling point
    Step(10);  // second
    EXPECT_TRUE(decoder.calls.empty());
    // Nine frames stop just short of the third sampling point, which pins the decode to the exact
    // frame that follows.
    Step(9);
    EXPECT_TRUE(decoder.calls.empty());
    Step();  // third: decoded
    ASSERT_EQ(decoder.calls.size(), 1u);
    EXPECT_EQ(player.time().frameCount % 10, 0);
    EXPECT_TRUE(decoder.calls[0].qrOnly);
    EXPECT_TRUE(decoder.calls[0].tryHarder);
    // Half of the 1080 by 768 frame that the fake camera delivers.
    EXPECT_EQ(decoder.calls[0].width, 540);
    EXPECT_EQ(decoder.calls[0].height, 384);
    EXPECT_EQ(detected, std::vector<std::string>{"AG-WELCOME"});
    EXPECT_EQ(log.Count("QR: AG-WELCOME"), 1);

    // Two more sampling points, so one detection becomes three; repeated texts are not filtered
    // out.
    Step(20);
    EXPECT_EQ(detected.size(), 3u) << "a code held in view is raised at every sampling point";

    scanner->SetEnabled(false);
    EXPECT_FALSE(camera.texture->playing);
    // Three sampling points pass while the scanner is disabled, and none may decode.
    Step(30);
    EXPECT_EQ(detected.size(), 3u);
    scanner->SetEnabled(true);
    EXPECT_TRUE(camera.texture->playing);
    // Read before any step: enabling itself resets the counter, which is why two sampling points
    // are skipped again.
    EXPECT_EQ(scanner->framesCounter, 0);
    StepToSamplingFrame();
    // The first of these frames is a sampling point and the other ten lead to the second; the ten
    // after that reach the third, which decodes.
    Step(11);
    EXPECT_EQ(detected.size(), 3u) << "two sampling points are skipped after enabling again";
    Step(10);
    EXPECT_EQ(detected.size(), 4u);
    EXPECT_EQ(camera.requests, 1) << "the set-up runs once";
}

TEST_F(QRCodeScannerTest, NoCodeIsSilentAndADecoderFailureIsAWarning)
{
    decoder.text.clear();
    AddScanner();
    Step(40);
    EXPECT_FALSE(decoder.calls.empty());
    EXPECT_TRUE(detected.empty());
    EXPECT_EQ(log.CountContaining("QR: "), 0);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);

    decoder.failure = "picture too dark";
    const size_t before = decoder.calls.size();
    Step(20);
    // Twenty frames hold two sampling points. Both call the decoder, so a failure neither stops
    // the scanning nor starts the skipping anew.
    EXPECT_EQ(decoder.calls.size(), before + 2) << "it tries again at the next sampling point";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Failed Scan Try Again: picture too dark"), 2);
}

TEST_F(QRCodeScannerTest, ANarrowPictureIsNotProcessed)
{
    camera.frameWidth = 199;
    camera.frameHeight = 150;
    QRCodeScanner* scanner = AddScanner();
    Step(40);
    EXPECT_EQ(scanner->destTexture(), nullptr);
    EXPECT_TRUE(decoder.calls.empty());
    // The width is still unset, so a picture this narrow is left out of the layout as well as the
    // decoding.
    EXPECT_FALSE(Find("CameraPicture")->style().IsSet(ui::Property::Width));
}

TEST_F(QRCodeScannerTest, ThePictureFollowsTheScreenHeightMirroringAndRotation)
{
    SetScreenSize(720, 1280);
    AddScanner();
    Step(2);
    camera.texture->mirrored = true;
    camera.texture->rotation = -90;
    Step();
    auto* image = dynamic_cast<ui::Image*>(Find("CameraPicture"));
    // The picture's width is taken from the screen's height, here 1280 on a screen of 720 by 1280.
    EXPECT_EQ(image->style().width(), ui::Length::Px(1280));
    EXPECT_TRUE(image->flippedVertically());
    EXPECT_FLOAT_EQ(image->style().rotate(), -90);
    // Mirroring is read again in each frame, so a flip must also be undone when the texture stops
    // reporting it.
    camera.texture->mirrored = false;
    Step();
    EXPECT_FALSE(image->flippedVertically());
}

TEST_F(QRCodeScannerTest, OnAnObjectWithoutDocumentItUsesTheScreensDocument)
{
    AddScreen("MapScreen", GARDEN_TEST_DATA_DIR "/scanner.uxml");
    // This object carries no document of its own; the scanner has to find the one that belongs to
    // "MapScreen".
    player.CreateObject("Explorer")->AddComponent<QRCodeScanner>();
    Step(2);
    auto* image = dynamic_cast<ui::Image*>(Find("CameraPicture"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->livePicture(), camera.texture->picture());
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << log.Dump();
}

TEST_F(QRCodeScannerTest, DisabledInTheSceneItWaitsForTheFirstEnabling)
{
    QRCodeScanner* scanner = AddScanner(false);
    Step(5);
    // Even the access request waits for the first enabling, so a disabled scanner asks the user
    // nothing.
    EXPECT_EQ(camera.requests, 0);
    scanner->SetEnabled(true);
    Step(2);
    EXPECT_EQ(camera.requests, 1);
    EXPECT_EQ(camera.opened.size(), 1u);
}

}  // namespace
}  // namespace garden
