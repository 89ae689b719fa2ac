/*
 * Checks a camera that takes its frames from picture files. Show chooses a file, a folder or
 * "none", Open hands out a texture, and Step with the current time moves the texture on while it
 * plays. The tests write small one-colour PNGs to a temporary folder and read sizes and pixels
 * back from the texture. Access is apart from this: it stays unanswered until RequestAccess has
 * its reply.
 */
#include "backends/sim/picture_camera.h"

#include "platform/engine/log.h"
#include "support/temp_dir.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>

namespace backends::sim {
namespace {

constexpr std::uint32_t Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Red is the lowest byte and alpha is full: Rgba(200, 10, 20) is 0xff140ac8.
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | 0xff000000u;
}

// A PNG of one colour.
void WritePicture(const std::filesystem::path& file, int width, int height, std::uint8_t r, std::uint8_t g,
                  std::uint8_t b)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, r, g, b, 255));
    // PNG keeps colours exactly, so the tests can compare pixels for equality. A failed ASSERT
    // leaves this helper only, and the calling test runs on.
    ASSERT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

std::uint32_t PixelAt(const devices::CameraTexture& texture, int x, int y)
{
    // If the read is refused this 0 is returned, which matches no Rgba value because those have
    // full alpha.
    std::uint32_t pixel = 0;
    EXPECT_TRUE(texture.GetPixels(x, y, 1, 1, {&pixel, 1}));
    return pixel;
}

class PictureCameraTest : public ::testing::Test
{
protected:
    TempDir dir;
    // Catches log messages during a test; the permission test counts them.
    engine::CaptureLog log;
};

TEST_F(PictureCameraTest, ShowsNothingUntilGivenAPictureThenThePictureWhilePlaying)
{
    WritePicture(dir / "sign.png", 320, 240, 200, 10, 20);
    PictureCamera camera;
    ASSERT_EQ(camera.devices().size(), 1u);
    // The size asked for here gives way to the picture's own, 320 x 240, as no size is set on the
    // camera.
    auto texture = camera.Open(camera.devices()[0], 1080, 768, 30);
    texture->Play();
    camera.Step(0);
    EXPECT_EQ(texture->width(), 0) << "nothing to show yet";

    ASSERT_TRUE(camera.Show((dir / "sign.png").string()).ok());
    camera.Step(0.1);
    EXPECT_EQ(texture->width(), 320);
    EXPECT_EQ(texture->height(), 240);
    EXPECT_EQ(PixelAt(*texture, 5, 5), Rgba(200, 10, 20));
    EXPECT_EQ(texture->picture()->width(), 320) << "the live picture is the frame";

    // "none" takes the picture away, and the next Step brings the size back to 0.
    ASSERT_TRUE(camera.Show("none").ok());
    camera.Step(0.2);
    EXPECT_EQ(texture->width(), 0);
}

TEST_F(PictureCameraTest, PlaysAFolderInNameOrderAtItsFrameRateAndHoldsWhilePaused)
{
    std::filesystem::create_directory(dir / "frames");
    // b is written before a, so playing in order of creation would show green first. The text file
    // must not take a turn as a frame.
    WritePicture(dir / "frames/b.png", 8, 8, 0, 255, 0);
    WritePicture(dir / "frames/a.png", 8, 8, 255, 0, 0);
    std::ofstream(dir / "frames/notes.txt") << "not a picture";
    // Two frames a second give each picture 0.5 s from the first Step at 10: 10.6 is in the second
    // slot and 11.1 in the third, which is a.png again.
    PictureCamera camera({.framesPerSecond = 2});
    auto texture = camera.Open(camera.devices()[0], 1080, 768, 30);
    ASSERT_TRUE(camera.Show((dir / "frames").string()).ok());
    texture->Play();
    camera.Step(10);
    EXPECT_EQ(PixelAt(*texture, 0, 0), Rgba(255, 0, 0));
    camera.Step(10.6);
    EXPECT_EQ(PixelAt(*texture, 0, 0), Rgba(0, 255, 0));
    camera.Step(11.1);
    EXPECT_EQ(PixelAt(*texture, 0, 0), Rgba(255, 0, 0)) << "the folder loops";
    texture->Pause();
    // Were it still playing, 11.6 would fall in the fourth slot and show green.
    camera.Step(11.6);
    EXPECT_EQ(PixelAt(*texture, 0, 0), Rgba(255, 0, 0)) << "paused: the picture stays";
}

TEST_F(PictureCameraTest, SettingsGiveSizeOrientationAndFacing)
{
    WritePicture(dir / "sign.png", 100, 50, 1, 2, 3);
    PictureCamera camera({.name = "Kiosk",
                          .frontFacing = true,
                          .width = 640,
                          .height = 480,
                          .mirrored = true,
                          .rotation = 90});
    ASSERT_TRUE(camera.Show((dir / "sign.png").string()).ok());
    const auto devices = camera.devices();
    EXPECT_EQ(devices[0].name, "Kiosk");
    EXPECT_TRUE(devices[0].isFrontFacing);
    auto texture = camera.Open(devices[0], 1080, 768, 30);
    texture->Play();
    camera.Step(0);
    // The camera's set size wins over both the picture's 100 x 50 and the 1080 x 768 asked for.
    // The rotation of 90 is reported beside it and does not swap width and height.
    EXPECT_EQ(texture->width(), 640);
    EXPECT_EQ(texture->height(), 480);
    EXPECT_TRUE(texture->videoVerticallyMirrored());
    EXPECT_EQ(texture->videoRotationAngle(), 90);
}

TEST_F(PictureCameraTest, ABadSourceIsAnErrorNamingItAndTheOldPictureStays)
{
    WritePicture(dir / "sign.png", 16, 16, 9, 9, 9);
    std::ofstream(dir / "broken.png") << "no picture";
    std::filesystem::create_directory(dir / "empty");
    PictureCamera camera;
    ASSERT_TRUE(camera.Show((dir / "sign.png").string()).ok());
    // Three kinds of failure: a file that is no picture, a file that is missing and a folder with
    // nothing in it.
    for (const std::string bad : {"broken.png", "missing.jpg", "empty"}) {
        auto shown = camera.Show((dir / bad).string());
        ASSERT_FALSE(shown.ok()) << bad;
        EXPECT_EQ(shown.error().where, (dir / bad).string());
    }
    auto texture = camera.Open(camera.devices()[0], 1080, 768, 30);
    texture->Play();
    camera.Step(0);
    // Still the width of sign.png, so a failed Show leaves the source as it was.
    EXPECT_EQ(texture->width(), 16);
}

TEST_F(PictureCameraTest, RectanglesOutsideTheFrameAreRefused)
{
    WritePicture(dir / "sign.png", 16, 8, 9, 9, 9);
    PictureCamera camera;
    ASSERT_TRUE(camera.Show((dir / "sign.png").string()).ok());
    auto texture = camera.Open(camera.devices()[0], 1080, 768, 30);
    texture->Play();
    camera.Step(0);
    std::vector<std::uint32_t> out(4 * 4);
    // 12 + 4 = 16 and 4 + 4 = 8 touch the frame's far corner exactly; starting at 13 would reach
    // 17.
    EXPECT_TRUE(texture->GetPixels(12, 4, 4, 4, out));
    EXPECT_FALSE(texture->GetPixels(13, 4, 4, 4, out));
    EXPECT_FALSE(texture->GetPixels(-1, 0, 4, 4, out));
    // The rectangle needs 12 pixels and the buffer has 16, so a larger buffer is refused as well.
    EXPECT_FALSE(texture->GetPixels(0, 0, 4, 3, out)) << "the buffer must fit the rectangle";
}

TEST_F(PictureCameraTest, PermissionFollowsTheSetting)
{
    struct Case
    {
        devices::PermissionSetting setting;
        bool asker;
        bool granted;
    };
    for (const Case& c : {Case{devices::PermissionSetting::Granted, false, true},
                          Case{devices::PermissionSetting::Denied, false, false},
                          Case{devices::PermissionSetting::Ask, false, false}}) {
        PictureCamera camera({}, devices::CameraPermission(c.setting));
        // Even a granted setting counts as unanswered until access is requested.
        EXPECT_FALSE(camera.accessAnswered());
        camera.RequestAccess();
        EXPECT_TRUE(camera.accessAnswered());
        EXPECT_EQ(camera.HasAccess(), c.granted);
    }
    // Ask without an asker ends as a refusal with this message; the other two settings log none.
    EXPECT_EQ(log.CountContaining("nobody to ask"), 1);

    // Keeps the reply callback, so the test can look at the state between the question and the
    // answer.
    std::function<void(bool)> answer;
    PictureCamera asked(
        {}, devices::CameraPermission(devices::PermissionSetting::Ask,
                                      [&](std::function<void(bool)> a) { answer = std::move(a); }));
    asked.RequestAccess();
    EXPECT_FALSE(asked.accessAnswered()) << "the user has not answered yet";
    answer(true);
    EXPECT_TRUE(asked.accessAnswered());
    EXPECT_TRUE(asked.HasAccess());
}

}  // namespace
}  // namespace backends::sim
