#include "backends/linux/v4l2_camera.h"

#include "platform/engine/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace backends::linux {
namespace {

// Real capture devices are not on a build machine; a folder of plain files stands in for /dev.
TEST(V4l2CameraTest, FilesThatAreNoCaptureDevicesAreNotListed)
{
    TempDir dir;
    std::ofstream(dir / "video0") << "not a device";
    V4l2CameraSettings settings;
    settings.devicePattern = (dir / "video").string();
    EXPECT_FALSE(V4l2Camera::AnyDevice(settings));
    V4l2Camera camera(settings);
    EXPECT_TRUE(camera.devices().empty());
}

TEST(V4l2CameraTest, OpeningADeviceThatIsGoneIsAWarningAndNoCamera)
{
    engine::CaptureLog log;
    V4l2Camera camera({.devicePattern = "/nonexistent/video"});
    EXPECT_EQ(camera.Open({"USB Camera", false}, 1080, 768, 30), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "camera USB Camera: not found"), 1);
    camera.Deliver();  // nothing open: nothing to do
}

}  // namespace
}  // namespace backends::linux
