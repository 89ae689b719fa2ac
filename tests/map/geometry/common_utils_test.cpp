/*
 * Checks the arithmetic that keeps a zoomable element sensibly placed in its container: measuring
 * and closing gaps, moving the transform origin, pinch scaling and converting touches to panel
 * points. The fixture lays out one element in a 1000 x 800 container, and each test sets its scale
 * and translation and compares bounds or points on the panel. Gap flags and distances come out of
 * CheckForEmptySpaceAroundMediaItem and go into CloseGaps, so the two must agree on signs. World
 * positions depend on layout, which is why Place ends with a layout pass.
 */
#include "map/geometry/common_utils.h"

#include "platform/ui/panel.h"

#include <gtest/gtest.h>

using namespace garden;
using ui::Length;

namespace {

// A 1000 x 800 container at the panel's top-left holding one absolutely placed element.
class CommonUtilsTest : public ::testing::Test
{
protected:
    CommonUtilsTest()
    {
        auto box = std::make_unique<ui::Element>("container");
        box->style().SetPosition(ui::Position::Absolute);
        box->style().SetWidth(Length::Px(1000));
        box->style().SetHeight(Length::Px(800));
        // The panel's tree takes ownership; the fixture keeps plain pointers that live as long as
        // the panel.
        container = panel.visualTree().Add(std::move(box));
        auto item = std::make_unique<ui::Element>("item");
        item->style().SetPosition(ui::Position::Absolute);
        element = container->Add(std::move(item));
    }

    void Place(float left, float top, float width, float height)
    {
        element->style().SetLeft(Length::Px(left));
        element->style().SetTop(Length::Px(top));
        element->style().SetWidth(Length::Px(width));
        element->style().SetHeight(Length::Px(height));
        panel.UpdateLayout();
    }

    ui::Panel panel;
    ui::Element* container = nullptr;
    ui::Element* element = nullptr;
};

// A positive distance is empty space on that side and a negative one is overhang, which sets no
// flag. At scale 0.5 the 1000 x 800 element shrinks about its centre to 500 x 400 at (250, 200),
// leaving 250 and 200 on both sides and all four flags, 15. At scale 2 it reaches from (-500,
// -400) and covers everything.
TEST_F(CommonUtilsTest, EmptySpaceFlagsAndGaps)
{
    struct Case
    {
        const char* name;
        ui::Rect place;
        float scale;
        ui::Vec3 translate;
        int flags;
        ui::Vec2 topleft;
        ui::Vec2 bottomRight;
    } cases[] = {
        {"exactly covering", {0, 0, 1000, 800}, 1, {}, 0, {0, 0}, {0, 0}},
        {"narrower and centred", {100, 0, 800, 800}, 1, {}, kEmptyLeft | kEmptyRight, {100, 0}, {100, 0}},
        {"moved right and down",
         {0, 0, 1000, 800},
         1,
         {40, 30, 0},
         kEmptyLeft | kEmptyTop,
         {40, 30},
         {-40, -30}},
        {"moved left and up",
         {0, 0, 1000, 800},
         1,
         {-40, -30, 0},
         kEmptyRight | kEmptyBottom,
         {-40, -30},
         {40, 30}},
        {"scaled down about its centre", {0, 0, 1000, 800}, 0.5f, {}, 15, {250, 200}, {250, 200}},
        {"scaled up covers all", {0, 0, 1000, 800}, 2, {}, 0, {-500, -400}, {-500, -400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        element->SetScale(c.scale);
        element->SetTranslate(c.translate);
        Place(c.place.x, c.place.y, c.place.width, c.place.height);
        // Starts at a value that no case expects, so an output left unwritten cannot pass for a
        // gap of 0.
        ui::Vec2 topleft{-1, -1}, bottomRight{-1, -1};
        EXPECT_EQ(CommonUtils::CheckForEmptySpaceAroundMediaItem(*element, *container, topleft, bottomRight),
                  c.flags);
        EXPECT_NEAR(topleft.x, c.topleft.x, 1e-3);
        EXPECT_NEAR(topleft.y, c.topleft.y, 1e-3);
        EXPECT_NEAR(bottomRight.x, c.bottomRight.x, 1e-3);
        EXPECT_NEAR(bottomRight.y, c.bottomRight.y, 1e-3);
    }
}

TEST_F(CommonUtilsTest, MovingTheOriginOfAScaledElementKeepsItOnScreen)
{
    Place(0, 0, 1000, 800);
    element->SetScale(2);
    element->SetTranslate({30, -20, 5});
    const ui::Rect before = element->worldBound();

    // The new origin is (100, 700) in the element. At scale 2, moving it there from the centre
    // (500, 400) would shift the bounds by (400, -300), so the translation has to change from (30,
    // -20) to (-370, 280) to keep them at (-470, -420).
    CommonUtils::SetTransformOrigin(*element, *container, Length::Percent(10), Length::Px(700));

    const ui::Rect after = element->worldBound();
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    EXPECT_NEAR(after.width, before.width, 1e-3);
    // The origin keeps the units it was given in; the percentage is not turned into pixels.
    EXPECT_EQ(element->transformOrigin().x, Length::Percent(10));
    EXPECT_EQ(element->transformOrigin().y, Length::Px(700));
    EXPECT_FLOAT_EQ(element->translate().z, 5);

    // The next scale change zooms about the new origin: that point stays put.
    const ui::Vec2 originOnPanel = element->LocalToWorld(ui::Vec2{100, 700});
    element->SetScale(3);
    const ui::Vec2 originAfterZoom = element->LocalToWorld(ui::Vec2{100, 700});
    EXPECT_NEAR(originAfterZoom.x, originOnPanel.x, 1e-3);
    EXPECT_NEAR(originAfterZoom.y, originOnPanel.y, 1e-3);
}

TEST_F(CommonUtilsTest, OriginValueIgnoresZ)
{
    Place(0, 0, 1000, 800);
    // The z of 9 is dropped and does not reach the element.
    CommonUtils::SetTransformOrigin(*element, *container,
                                    ui::TransformOrigin{Length::Px(10), Length::Px(20), 9});
    EXPECT_FLOAT_EQ(element->transformOrigin().z, 0);
}

// On a container away from the panel's origin: the fingers' panel point stays where it is while
// the element zooms, whatever was scaled and moved before.
TEST_F(CommonUtilsTest, ZoomAboutKeepsThePanelPointUnderTheFingers)
{
    container->style().SetLeft(Length::Px(120));
    container->style().SetTop(Length::Px(300));
    Place(0, 0, 1000, 800);
    element->SetScale(1.5f);
    element->SetTranslate({-80, 40, 0});
    panel.UpdateLayout();
    const ui::Vec2 fingers{400, 650};
    // The element's own point under the fingers, taken before anything changes: with this offset,
    // scale and translation it is about (406.7, 340).
    const ui::Vec2 local = element->WorldToLocal(fingers);

    CommonUtils::ZoomAbout(*element, *container, fingers);
    // Read before the scale changes, to show that moving the origin alone shifts nothing; the
    // second reading shows that the zoom then holds the same point.
    const ui::Vec2 unmoved = element->LocalToWorld(local);
    element->SetScale(2.5f);
    const ui::Vec2 zoomed = element->LocalToWorld(local);

    EXPECT_NEAR(unmoved.x, fingers.x, 1e-2);
    EXPECT_NEAR(unmoved.y, fingers.y, 1e-2);
    EXPECT_NEAR(zoomed.x, fingers.x, 1e-2);
    EXPECT_NEAR(zoomed.y, fingers.y, 1e-2);
}

TEST(CommonUtilsPinch, ScaleIsLinearInTheDistanceAndHeldWithinTheZoomRange)
{
    struct Case
    {
        float distance;
        float scale;
    } cases[] = {
        {400, 1.5f},               // no change of distance: the start scale
        {500, 2.5f},               // 100 px further apart at 0.01 a pixel
        {350, 1.0f}, {100, 0.9f},  // held at the lowest zoom
        {800, 3.0f},               // held at the highest
    };
    for (const Case& c : cases) {
        // The scale is the start scale plus the change of distance times 0.01. 350 gives 1.5 - 0.5
        // = 1.0, still inside the range, while 100 gives -1.5 and is raised to 0.9, and 800 gives
        // 5.5 and is cut to 3.
        EXPECT_FLOAT_EQ(CommonUtils::PinchScale(1.5f, 400, c.distance, 0.01f, 0.9f, 3), c.scale)
            << c.distance;
    }
    // The unclamped scale is 1 + 400 * 0.01 = 5; with the limits crossed, the minimum wins.
    EXPECT_FLOAT_EQ(CommonUtils::PinchScale(1, 400, 800, 0.01f, 2, 1), 2) << "a maximum below the minimum";
    // -1 stands for no pinch and is compared with a small tolerance, so -1.00005 counts as -1 too.
    // A distance of 0 is a pinch in progress.
    EXPECT_FALSE(CommonUtils::PinchInProgress(-1));
    EXPECT_FALSE(CommonUtils::PinchInProgress(-1.00005f));
    EXPECT_TRUE(CommonUtils::PinchInProgress(0));
    EXPECT_TRUE(CommonUtils::PinchInProgress(250));
}

TEST(CommonUtilsTouch, TouchesAreFlippedAndScaledOntoThePanel)
{
    ui::Panel panel;
    panel.SetScreenSize(540, 960);  // half the phone panel
    // Touches count y upwards from the bottom of the screen. 900 becomes 960 - 900 = 60, and
    // doubling for the half-size screen gives (200, 120).
    const ui::Vec2 p = CommonUtils::TouchToPanel(panel, 960, {100, 900});
    EXPECT_NEAR(p.x, 200, 1e-3);
    EXPECT_NEAR(p.y, 120, 1e-3);
}

TEST_F(CommonUtilsTest, GapsCloseByTheirShareAndOppositeGapsAskForGrowth)
{
    EXPECT_TRUE(CommonUtils::LeavesOppositeGaps(kEmptyLeft | kEmptyRight));
    // One opposite pair is enough, whatever other side is empty as well.
    EXPECT_TRUE(CommonUtils::LeavesOppositeGaps(kEmptyTop | kEmptyBottom | kEmptyLeft));
    EXPECT_FALSE(CommonUtils::LeavesOppositeGaps(kEmptyLeft | kEmptyTop));
    EXPECT_FALSE(CommonUtils::LeavesOppositeGaps(0));

    Place(0, 0, 1000, 800);
    const struct
    {
        float share;
        ui::Vec3 translate;
    } cases[] = {{0.5f, {20, 15, 7}}, {1, {0, 0, 7}}};
    for (const auto& c : cases) {
        // Set anew for each share, since CloseGaps changes the translation. Half of the gaps (40,
        // 30) leaves (20, 15), the full share leaves 0, and z stays 7.
        element->SetTranslate({40, 30, 7});
        ui::Vec2 topleft, bottomRight;
        const int flags =
            CommonUtils::CheckForEmptySpaceAroundMediaItem(*element, *container, topleft, bottomRight);
        CommonUtils::CloseGaps(*element, flags, topleft, bottomRight, c.share);
        EXPECT_EQ(element->translate(), c.translate) << c.share;
    }
    // Now the gaps are at the right and bottom, so closing them adds to the translation: -40 + 20
    // and -30 + 15. The top-left distances are negative here, and the flags keep them out of the
    // move.
    element->SetTranslate({-40, -30, 0});
    ui::Vec2 topleft, bottomRight;
    const int flags =
        CommonUtils::CheckForEmptySpaceAroundMediaItem(*element, *container, topleft, bottomRight);
    CommonUtils::CloseGaps(*element, flags, topleft, bottomRight, 0.5f);
    EXPECT_EQ(element->translate(), (ui::Vec3{-20, -15, 0}));
}

}  // namespace
