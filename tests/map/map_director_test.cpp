#include "map/map_director.h"
#include "map/geometry/common_utils.h"

#include "data/data_manager.h"
#include "idle_sensors.h"
#include "map/map_components.h"
#include "media/media_viewer.h"
#include "platform/engine/engine.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_document.h"
#include "shell/shell_components.h"
#include "support/screen_fixture.h"

#include <gtest/gtest.h>

using namespace garden;

namespace {

constexpr double kFrame = 1.0 / 60;

void RegisterMapScreen(engine::Player& player)
{
    RegisterDataComponents(player.registry());
    RegisterMediaComponents(player.registry());
    RegisterMapComponents(player.registry());
    AddIdleSensors(player);
    RegisterShellComponents(player.registry());
}

// The shipped Map scene on a headless 1080 x 1920 screen (panel scale 1); every finger change
// takes one frame.
class MapDirectorTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        RegisterMapScreen(player);
        auto loaded = player.LoadScene("Map");
        ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
        Step(2);
        director = MapDirector::Instance();
        map = Find("QuilloGardenMap");
        ASSERT_NE(director, nullptr);
        ASSERT_NE(map, nullptr);
    }

    void Down(int finger, ui::Vec2 p) { FingerDown(finger, p), Step(); }
    void Move(int finger, ui::Vec2 p) { FingerMove(finger, p), Step(); }
    void Up(int finger, ui::Vec2 p) { FingerUp(finger, p), Step(); }
    void Frames(int count) { Step(count); }

    ui::Vec2 MapTranslation() const { return map->translate().xy(); }
    // Where a point of the map's own box is on the panel.
    ui::Vec2 OnPanel(ui::Vec2 mapPoint) const { return map->LocalToWorld(mapPoint); }

    MapDirector* director = nullptr;
    ui::Element* map = nullptr;
};

TEST_F(MapDirectorTest, StartsAtItsScaleCoveringTheViewport)
{
    ASSERT_NE(director, nullptr);
    EXPECT_FLOAT_EQ(director->currentScale(), 1.1f);
    EXPECT_FLOAT_EQ(map->scale(), 1.1f);
    ui::Vec2 topleft, bottomRight;
    EXPECT_EQ(director->CheckForEmptySpaceAroundMap(topleft, bottomRight), 0);
}

TEST_F(MapDirectorTest, OneFingerPansFromItsAnchor)
{
    const ui::Vec2 start = MapTranslation();
    Down(0, {500, 1000});
    EXPECT_EQ(MapTranslation(), start) << "the anchor is taken; nothing moves yet";
    Move(0, {560, 1080});
    EXPECT_FLOAT_EQ(MapTranslation().x, start.x + 60);
    EXPECT_FLOAT_EQ(MapTranslation().y, start.y + 80);
    Move(0, {420, 900});
    EXPECT_FLOAT_EQ(MapTranslation().x, start.x - 80);
    EXPECT_FLOAT_EQ(MapTranslation().y, start.y - 100);
}

TEST_F(MapDirectorTest, TouchBeginningOutsideTheViewportNeverMovesTheMap)
{
    const ui::Vec2 start = MapTranslation();
    Down(0, {540, 60});  // on the top bar
    Move(0, {700, 600});
    Move(0, {800, 900});
    EXPECT_EQ(MapTranslation(), start);
    EXPECT_FALSE(director->touchResponsive());
}

TEST_F(MapDirectorTest, FirstPinchFrameOnlyMovesTheOriginThenScaleFollowsDistance)
{
    director->_zoomMultiplier = 0.01f;  // the default, in place of the scene's
    Down(0, {440, 1000});
    Down(1, {640, 1000});  // 200 px apart
    const float scaleAtStart = map->scale();
    const ui::Vec2 cornerBefore = OnPanel({0, 0});
    Move(1, {640, 1000});  // first frame with two fingers
    EXPECT_FLOAT_EQ(map->scale(), scaleAtStart);
    EXPECT_NEAR(OnPanel({0, 0}).x, cornerBefore.x, 0.01);
    EXPECT_NEAR(OnPanel({0, 0}).y, cornerBefore.y, 0.01);

    // The point between the fingers stays put while the scale grows.
    const ui::Vec2 centreInMap = map->WorldToLocal(ui::Vec2{540, 1000});
    Move(1, {690, 1000});  // 250 px apart: +50 px * 0.01
    EXPECT_NEAR(map->scale(), scaleAtStart + 0.5f, 1e-5);
    const ui::Vec2 centreNow = OnPanel(centreInMap);
    EXPECT_NEAR(centreNow.x, 540, 0.05);
    EXPECT_NEAR(centreNow.y, 1000, 0.05);
}

TEST_F(MapDirectorTest, PinchIsClampedAtBothEnds)
{
    struct Case
    {
        float spreadTo;  // distance between the fingers after the first frame at 200 px
        float expected;
    } cases[] = {{600, 3}, {300, 2.1f}, {20, 1}, {150, 1}};
    director->_zoomMultiplier = 0.01f;  // the default, in place of the scene's
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spreadTo);
        director->SetMapScale(1.1f);
        Down(0, {440, 1000});
        Down(1, {640, 1000});
        Move(1, {640, 1000});
        Move(1, {440 + c.spreadTo, 1000});
        EXPECT_NEAR(director->currentScale(), c.expected, 1e-5);
        Up(1, {440 + c.spreadTo, 1000});
        Up(0, {440, 1000});
        Frames(1);
    }
}

// With the shipped scene values a pinch that doubles the fingers' distance at the usual distances
// roughly doubles the scale, on the phone's screen and in a half-size window alike.
TEST_F(MapDirectorTest, DoublingTheFingersDistanceRoughlyDoublesTheScale)
{
    for (ui::Vec2 screen : {ui::Vec2{1080, 1920}, ui::Vec2{540, 960}}) {
        for (float from : {300.0f, 400.0f, 500.0f}) {
            SCOPED_TRACE(testing::Message() << screen.x << " wide, from " << from);
            SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
            Frames(1);
            director->SetMapScale(1.1f);
            Pinch({540, 1000}, from, 2 * from, 8);
            const float ratio = director->currentScale() / 1.1f;
            EXPECT_GT(ratio, 1.7f);
            EXPECT_LT(ratio, 2.4f);
        }
    }
}

TEST_F(MapDirectorTest, PanAnchorIsKeptThroughAPinch)
{
    Down(0, {500, 1000});
    Move(0, {520, 1000});
    const ui::Vec2 anchorTranslation = MapTranslation() - ui::Vec2{20, 0};
    Down(1, {700, 1000});
    Move(1, {750, 1000});
    Up(1, {750, 1000});
    Move(0, {530, 1040});
    // The remaining finger pans from the anchor taken by the first press.
    EXPECT_NEAR(MapTranslation().x, anchorTranslation.x + 30, 1e-3);
    EXPECT_NEAR(MapTranslation().y, anchorTranslation.y + 40, 1e-3);
}

TEST_F(MapDirectorTest, FingerLeavingTheViewportStopsThePanButCrossingAPinDoesNot)
{
    const ui::Vec2 atCentre = map->WorldToLocal(ui::Vec2{600, 1000});
    auto pin = std::make_unique<ui::Element>("pin");
    pin->style().SetPosition(ui::Position::Absolute);
    pin->style().SetLeft(ui::Length::Px(atCentre.x));
    pin->style().SetTop(ui::Length::Px(atCentre.y));
    pin->style().SetWidth(ui::Length::Px(100));
    pin->style().SetHeight(ui::Length::Px(100));
    ui::Element* added = Find("Pins")->Add(std::move(pin));
    panel.UpdateLayout();
    const ui::Rect pinOnPanel = added->worldBound();
    const ui::Vec2 beside{pinOnPanel.x - 40, pinOnPanel.center().y};
    ASSERT_EQ(panel.Pick(pinOnPanel.center()), added);

    // A second finger slides across the pin during a pinch: the pinch goes on.
    Down(0, {beside.x - 300, beside.y});
    Down(1, beside);
    Move(1, beside);
    Move(1, {pinOnPanel.center().x, beside.y});
    EXPECT_TRUE(director->touchResponsive());
    Up(1, {pinOnPanel.center().x, beside.y});
    Up(0, {beside.x - 300, beside.y});
    Frames(1);

    // A finger that slides onto the top bar stops moving the map.
    Down(0, {540, 600});
    Move(0, {540, 500});
    Move(0, {540, 60});
    EXPECT_FALSE(director->touchResponsive());
    const ui::Vec2 stopped = MapTranslation();
    Move(0, {300, 90});
    EXPECT_EQ(MapTranslation(), stopped);
}

TEST_F(MapDirectorTest, CorrectiveStep)
{
    // A left gap of 40 px: half of it closes per step.
    ui::Vec2 topleft, bottomRight;
    director->CheckForEmptySpaceAroundMap(topleft, bottomRight);
    map->SetTranslate({map->translate().x - topleft.x + 40, map->translate().y, 0});
    director->CheckForEmptySpaceAroundMap(topleft, bottomRight);
    ASSERT_NEAR(topleft.x, 40, 1e-3);
    const float before = MapTranslation().x;
    director->AutoPlaceMapToAvoidEmptySpaceAround();
    EXPECT_NEAR(MapTranslation().x, before - 20, 1e-3);

    // Gaps on both the left and the right: only the scale grows.
    director->SetMapScale(0.3f);
    const ui::Vec2 translation = MapTranslation();
    director->AutoPlaceMapToAvoidEmptySpaceAround();
    EXPECT_NEAR(director->currentScale(), 0.4f, 1e-5);
    EXPECT_EQ(MapTranslation(), translation);
}

TEST_F(MapDirectorTest, ViewportIsCoveredAgainOnceTheFingerLifts)
{
    Frames(10);  // the pins are built
    Down(0, {500, 600});
    Move(0, {900, 1500});  // drags the map's top-left corner far into view
    ui::Vec2 topleft, bottomRight;
    EXPECT_NE(director->CheckForEmptySpaceAroundMap(topleft, bottomRight), 0);
    Up(0, {900, 1500});
    Frames(60);
    // Covered but for a strip under the top bar and category row, as deep as they and a pin are,
    // where pins at the map's upper edge can come out.
    EXPECT_EQ(director->CheckForEmptySpaceAroundMap(topleft, bottomRight) & ~garden::kEmptyTop, 0);
    EXPECT_LT(topleft.x, 0.5f);
    const float rowBottom = Find("CategoryButtons")->worldBound().yMax();
    EXPECT_NEAR(topleft.y, rowBottom + 135, 1);
}

TEST_F(MapDirectorTest, CentreOnTargetAtScaleTwo)
{
    director->SetMapScale(2);
    map->SetTranslate({0, 0, 0});
    // Where the reference point (half the width, a fifth of the height) lies on the map.
    const ui::Vec2 reference = map->WorldToLocal(ui::Vec2{540, 384});
    auto pin = std::make_unique<ui::Element>("pin");
    pin->style().SetPosition(ui::Position::Absolute);
    pin->style().SetLeft(ui::Length::Px(reference.x + 100 - 10));
    pin->style().SetTop(ui::Length::Px(reference.y - 10));
    pin->style().SetWidth(ui::Length::Px(20));
    pin->style().SetHeight(ui::Length::Px(20));
    ui::Element* target = Find("Pins")->Add(std::move(pin));
    panel.UpdateLayout();

    director->CenterMapOnTarget(*target);
    // The pin stands on whole pixels of the map: about 100 px right of the reference, 0 below.
    const ui::Rect& box = target->layout();
    EXPECT_NEAR(MapTranslation().x, -2 * (box.x + 10 - reference.x), 1e-2);
    EXPECT_NEAR(MapTranslation().y, -2 * (box.y + 10 - reference.y), 1e-2);
    EXPECT_NEAR(MapTranslation().x, -200, 1);
    const ui::Vec2 pinCentre = target->LocalToWorld(ui::Vec2{10, 10});
    EXPECT_NEAR(pinCentre.x, 540, 0.05);
    EXPECT_NEAR(pinCentre.y, 384, 0.05);
}

TEST_F(MapDirectorTest, PinNearTheMapsLowerEdgeStaysAboveTheOpenDrawer)
{
    StepSeconds(0.2);  // the pins are built
    ui::Element* lowest = nullptr;
    for (ui::Element* pin : Find("Pins")->Children()) {
        if (!lowest || pin->layout().y > lowest->layout().y) {
            lowest = pin;
        }
    }
    ASSERT_NE(lowest, nullptr);
    director->ClickOnMarker(lowest->name());
    StepSeconds(1);
    ASSERT_TRUE(director->drawerManipulator()->DrawerVisible());
    // Centring it would uncover more than the drawer hides: it comes to rest between the reference
    // point and the drawer's top edge, and no gap shows above the drawer.
    const float y = OnPanel(lowest->layout().center()).y;
    const float drawerTop = Find("DrawerPanel")->worldBound().y;
    EXPECT_GT(y, 1920 / 5.0f) << lowest->name();
    EXPECT_LT(y, drawerTop) << lowest->name();
    EXPECT_NEAR(map->worldBound().yMax(), drawerTop, 1) << "the map reaches down to the drawer";

    // A pin in the middle of the map is centred exactly.
    ui::Element* middle = Find("Pins")->ChildAt(Find("Pins")->childCount() / 2);
    director->ClickOnMarker(middle->name());
    StepSeconds(1);
    EXPECT_NEAR(OnPanel(middle->layout().center()).y, 1920 / 5.0f, 0.5f) << middle->name();

    // Once the drawer closes the map settles over the whole viewport again.
    director->HideDrawer();
    StepSeconds(1);
    ui::Vec2 topleft, bottomRight;
    EXPECT_EQ(director->CheckForEmptySpaceAroundMap(topleft, bottomRight), 0);
}

TEST_F(MapDirectorTest, PinsKeepTheirOnScreenSize)
{
    auto pin = std::make_unique<ui::Element>("pin");
    ui::Element* added = Find("Pins")->Add(std::move(pin));
    director->SetMapScale(2.5f);
    EXPECT_FLOAT_EQ(added->scale(), 1 / 2.5f);
}

TEST(MapDirectorSingleton, SecondControllerDestroysItself)
{
    ui::Panel panel;
    engine::Player player{engine::PlayerOptions{GARDEN_ASSETS_DIR}};
    ui::InstallUi(player, panel);
    RegisterMapScreen(player);
    ASSERT_TRUE(player.LoadScene("Map").ok());
    MapDirector* first = MapDirector::Instance();
    player.CreateObject("extra")->AddComponent<MapDirector>();
    player.Step(kFrame);
    EXPECT_EQ(MapDirector::Instance(), first);
    EXPECT_EQ(player.FindObjectsOfType<MapDirector>().size(), 1u);
}

}  // namespace
