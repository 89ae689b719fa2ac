// The image control: its picture, looked up on the panel, sizes it.
#include "platform/ui/image.h"

#include "platform/ui/panel.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Knows a single path; any other lookup returns a default Picture, which the test later sees as
// empty().
class OnePicture : public PictureSource
{
public:
    Picture Find(const std::string& path) override
    {
        return path == "photos/rose" ? Picture(path, 640, 480) : Picture();
    }
};

TEST(Image, IsSizedByItsPictureOnceThePanelKnowsIt)
{
    Panel panel;
    OnePicture pictures;
    panel.SetPictureSource(&pictures);
    auto image = std::make_unique<Image>();
    // The result tests true when a value is refused, as "zoom" is at the end, so ASSERT_FALSE
    // means the attribute was taken.
    ASSERT_FALSE(image->SetAttribute("picture", "url(\"photos/rose\")"));
    ASSERT_FALSE(image->SetAttribute("scale-mode", "scale-and-crop"));
    EXPECT_EQ(image->picture().width, 0);  // not on a panel yet
    // Without this the root would stretch the image across the panel, and its width would not show
    // the picture's 640.
    SetStyle(*image, "align-self: flex-start");
    Image* shown = panel.visualTree().Add(std::move(image));
    panel.UpdateLayout();
    EXPECT_EQ(shown->picture(), Picture("photos/rose", 640, 480));
    EXPECT_TRUE(NearRect(shown->layout(), {0, 0, 640, 480}));
    EXPECT_EQ(shown->scaleMode(), ScaleMode::ScaleAndCrop);
    shown->SetPicture(panel.LoadPicture("photos/missing"));
    panel.UpdateLayout();
    EXPECT_TRUE(shown->picture().empty());
    EXPECT_TRUE(shown->SetAttribute("scale-mode", "zoom"));
}

}  // namespace
}  // namespace ui
