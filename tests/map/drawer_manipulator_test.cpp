/*
 * Checks how a bottom drawer opens, follows a finger and settles open or closed on release. The
 * fixture builds a real panel with a container and a drawer, and the tests send pointer events
 * through the panel instead of calling the manipulator's handlers. Results are read from the
 * drawer's vertical translation (0 is open, its full height is closed), the recorded visibility
 * reports and the pointer capture. A drag test has to call Open first, because the drawer has no
 * laid-out height while its container is not displayed.
 */
#include "map/drawer_manipulator.h"

#include "platform/ui/panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using garden::DrawerManipulator;

namespace {

constexpr float kDrawerHeight = 1000;
constexpr int kFinger = 0;
constexpr ui::Vec2 kPress{540, 1000};  // near the top of the open drawer (y 920 to 1920)

// A drawer 1000 px high at the bottom of the panel, inside a container that is not displayed
// until the first opening.
struct DrawerFixture : ::testing::Test
{
    ui::Panel panel;
    ui::Element* container = nullptr;
    ui::Element* drawer = nullptr;
    // Declared after the panel, so it is destroyed before the elements it was given.
    std::unique_ptr<DrawerManipulator> manipulator;
    // One entry for each DrawerVisibleChanged report since the last Open, in order.
    std::vector<bool> changes;

    DrawerFixture()
    {
        container = panel.visualTree().Add(std::make_unique<ui::Element>("DrawerContainer"));
        Fill(*container);
        container->style().SetDisplay(ui::Display::None);
        drawer = container->Add(std::make_unique<ui::Element>("DrawerPanel"));
        Fill(*drawer);
        // Fill pins both top and bottom. Releasing the top and fixing the height leaves the drawer
        // hanging from the bottom edge, so on a panel 1920 px high it starts at 1920 - 1000 = 920.
        drawer->style().SetTop(ui::Length::Auto());
        drawer->style().SetHeight(ui::Length::Px(kDrawerHeight));
        // The drawer must already be in its container here, as the container is what root() is
        // expected to return.
        manipulator = std::make_unique<DrawerManipulator>(*drawer);
        manipulator->DrawerVisibleChanged.Add([this](bool visible) { changes.push_back(visible); });
    }

    static void Fill(ui::Element& element)
    {
        element.style().SetPosition(ui::Position::Absolute);
        element.style().SetLeft(ui::Length::Px(0));
        element.style().SetTop(ui::Length::Px(0));
        element.style().SetBottom(ui::Length::Px(0));
        element.style().SetWidth(ui::Length::Percent(100));
    }

    // Lays out after showing, so that the drawer has its height before a drag is measured against
    // it, and drops the report of the opening itself, so that a test sees just the reports it
    // causes.
    void Open()
    {
        manipulator->SetDrawerVisible(true);
        panel.UpdateLayout();
        changes.clear();
    }

    // Presses in the drawer, moves the finger a little (the drawer takes it), then down by `dy`
    // (up when negative) and releases there.
    void Drag(float dy)
    {
        panel.PointerDown(kFinger, kPress);
        panel.PointerMove(kFinger, {kPress.x, kPress.y + (dy < 0 ? -2.0f : 2.0f)});
        panel.PointerMove(kFinger, {kPress.x, kPress.y + dy});
        panel.PointerUp(kFinger, {kPress.x, kPress.y + dy});
    }

    float drawerY() const { return drawer->translate().y; }
};

TEST_F(DrawerFixture, OpeningDisplaysTheRootAndClosingPushesTheDrawerDownByItsHeight)
{
    EXPECT_FALSE(manipulator->DrawerVisible());
    EXPECT_EQ(manipulator->root(), container);

    Open();
    EXPECT_EQ(container->computedStyle().display, ui::Display::Flex);
    EXPECT_FLOAT_EQ(drawerY(), 0);

    manipulator->SetDrawerVisible(false);
    // No layout or time step lies between the call and this check, so the closed position is set
    // at once.
    EXPECT_FLOAT_EQ(drawerY(), kDrawerHeight);
    // Closing leaves the root displayed.
    EXPECT_EQ(container->computedStyle().display, ui::Display::Flex);
}

TEST_F(DrawerFixture, EveryAssignmentIsReportedAlsoWithoutChange)
{
    // The drawer starts closed, so even this first assignment changes nothing and is still
    // reported.
    manipulator->SetDrawerVisible(false);
    manipulator->SetDrawerVisible(false);
    manipulator->SetDrawerVisible(true);
    EXPECT_EQ(changes, (std::vector<bool>{false, false, true}));
}

TEST_F(DrawerFixture, TheDrawerFollowsTheFingerDownButNeverAboveItsOpenPosition)
{
    Open();
    panel.PointerDown(kFinger, kPress);
    // The finger goes from (540, 1000) to (840, 1250): the 250 px down are followed and the 300 px
    // sideways are dropped.
    panel.PointerMove(kFinger, {kPress.x + 300, kPress.y + 250});
    EXPECT_FLOAT_EQ(drawerY(), 250);
    EXPECT_FLOAT_EQ(drawer->translate().x, 0);  // vertically only
    // Measured from the press this would be -300, which is held at 0. The drag itself goes on, so
    // the manipulator stays enabled and keeps the capture.
    panel.PointerMove(kFinger, {kPress.x, kPress.y - 300});
    EXPECT_FLOAT_EQ(drawerY(), 0);
    EXPECT_TRUE(manipulator->enabled);
    EXPECT_EQ(panel.capturingElement(kFinger), drawer);
}

struct ReleaseCase
{
    const char* name;
    float travel;  // of the drawer's height, downwards
    bool open;
};
// GoogleTest finds this overload by argument lookup and prints the case's name in failures instead
// of its raw bytes.
void PrintTo(const ReleaseCase& c, std::ostream* out)
{
    *out << c.name;
}

class DrawerRelease : public DrawerFixture, public ::testing::WithParamInterface<ReleaseCase>
{
};

// The limit belongs to closing: 0.49 of 1000 px is 490 and reopens, while exactly 500 closes.
// Either way the release assigns the visibility once, so a drawer that springs back open still
// reports true.
TEST_P(DrawerRelease, ReleaseBeforeHalfHeightReopensAndFromHalfHeightCloses)
{
    Open();
    Drag(GetParam().travel * kDrawerHeight);

    EXPECT_EQ(manipulator->DrawerVisible(), GetParam().open);
    EXPECT_FLOAT_EQ(drawerY(), GetParam().open ? 0 : kDrawerHeight);
    EXPECT_EQ(changes, std::vector<bool>{GetParam().open});
    EXPECT_FALSE(manipulator->enabled);
    EXPECT_EQ(panel.capturingElement(kFinger), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Travel, DrawerRelease,
                         ::testing::Values(ReleaseCase{"JustUnderHalfDown", 0.49f, true},
                                           ReleaseCase{"HalfDown", 0.5f, false},
                                           ReleaseCase{"FarDown", 0.8f, false},
                                           ReleaseCase{"Up", -0.3f, true},
                                           ReleaseCase{"ALittleDown", 0.03f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Within the touch slop a press is still a tap: the drawer does not take it.
TEST_F(DrawerFixture, AMoveWithinTheTouchSlopLeavesTheDrawerAlone)
{
    Open();
    const float slop = panel.touchSlop();
    panel.PointerDown(kFinger, kPress);
    panel.PointerMove(kFinger, {kPress.x, kPress.y + slop});
    EXPECT_FLOAT_EQ(drawerY(), 0);
    EXPECT_EQ(panel.capturingElement(kFinger), nullptr);
    // One pixel past the slop the whole distance from the press counts, so the drawer jumps to
    // slop + 1 and not to 1.
    panel.PointerMove(kFinger, {kPress.x, kPress.y + slop + 1});
    EXPECT_FLOAT_EQ(drawerY(), slop + 1) << "from the press on, as if held from there";
    EXPECT_EQ(panel.capturingElement(kFinger), drawer);
    panel.PointerUp(kFinger, {kPress.x, kPress.y + slop + 1});
    EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST_F(DrawerFixture, MovesBeforeThePressAndAfterTheReleaseDoNotMoveIt)
{
    Open();
    panel.PointerMove(kFinger, {kPress.x, kPress.y + 200});
    EXPECT_FLOAT_EQ(drawerY(), 0);
    EXPECT_FALSE(manipulator->enabled);

    // 100 px is below the 500 px limit, so the drawer returns to 0 and reports true once. The
    // moves after it must add neither travel nor a report.
    Drag(100);
    panel.PointerMove(kFinger, kPress);
    panel.PointerMove(kFinger, {kPress.x, kPress.y + 300});
    EXPECT_FLOAT_EQ(drawerY(), 0);
    EXPECT_TRUE(changes == std::vector<bool>{true});
}

TEST_F(DrawerFixture, AnotherPointerDoesNotDragTheHeldDrawer)
{
    Open();
    panel.PointerDown(kFinger, kPress);
    panel.PointerMove(kFinger, {kPress.x, kPress.y + 100});
    panel.PointerMove(kFinger + 1, {kPress.x, kPress.y + 400});
    EXPECT_FLOAT_EQ(drawerY(), 100);
    // Its release neither: the drawer stays where the held finger put it.
    panel.PointerUp(kFinger + 1, {kPress.x, kPress.y + 400});
    EXPECT_FLOAT_EQ(drawerY(), 100);
    // The first finger is still down, so nothing has been decided yet.
    EXPECT_TRUE(changes.empty());
}

TEST_F(DrawerFixture, DetachedItNoLongerDrags)
{
    Open();
    manipulator->Detach();
    // 600 px would close an attached drawer, being past half of its 1000 px.
    Drag(600);
    EXPECT_FLOAT_EQ(drawerY(), 0);
    EXPECT_TRUE(manipulator->DrawerVisible());
}

}  // namespace
