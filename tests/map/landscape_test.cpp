// The map screen on a landscape screen (1920 x 1080 pixels, so a 1920 x 1080 panel): the map fills
// it, touches anywhere reach it, the drawer is a bottom sheet at the side that leaves the selected
// pin in view, and a photo page keeps its 1080 pixels, centred.
#include "map/map_director.h"

#include "map_screen_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::IsEmpty;

constexpr ui::Rect kScreen{0, 0, 1920, 1080};

class MapLandscapeTest : public MapScreenFixture
{
protected:
    void SetUp() override
    {
        MapScreenFixture::SetUp();
        SetScreenSize(1920, 1080);
        Open();
    }
    ui::Element* map() const { return Find("QuilloGardenMap"); }
    ui::Vec2 MapTranslation() const { return map()->translate().xy(); }
    void Select(const std::string& title)
    {
        director->ClickOnMarker(title);
        StepSeconds(0.12);
    }
};

bool Near(ui::Vec2 a, ui::Vec2 b)
{
    return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f;
}

TEST_F(MapLandscapeTest, MapFillsTheScreenCentred)
{
    EXPECT_EQ(panel.size(), (ui::Vec2{1920, 1080}));
    EXPECT_EQ(Find("MapScrollView")->worldBound(), kScreen);
    ui::Vec2 topleft, bottomRight;
    EXPECT_EQ(director->CheckForEmptySpaceAroundMap(topleft, bottomRight), 0);
    EXPECT_TRUE(Near(map()->worldBound().center(), kScreen.center()));
}

TEST_F(MapLandscapeTest, DragsAnywhereOnTheScreenPanTheMap)
{
    // From near the corners and the middle, on the bare map (a drag from a pin is another matter),
    // towards the middle.
    for (ui::Vec2 from : {ui::Vec2{1880, 1040}, ui::Vec2{40, 1040}, ui::Vec2{1880, 600}, ui::Vec2{40, 300},
                          ui::Vec2{960, 600}}) {
        SCOPED_TRACE(testing::Message() << from.x << "," << from.y);
        ASSERT_EQ(panel.Pick(from), map());
        const ui::Vec2 move{from.x > 960 ? -150.0f : 150.0f, from.y > 540 ? -100.0f : 100.0f};
        const ui::Vec2 before = MapTranslation();
        Drag(0, from, from + move, 10, false);
        EXPECT_TRUE(Near(MapTranslation(), before + move));
        LiftFingers();
    }
}

TEST_F(MapLandscapeTest, DrawerIsABottomSheetBesideTheSelectedPin)
{
    Select("Damask Rose");
    ASSERT_TRUE(drawerOpen());
    const ui::Rect sheet = drawer()->worldBound();
    EXPECT_EQ(sheet.x, 0);
    EXPECT_EQ(sheet.width, 1080);
    EXPECT_FLOAT_EQ(sheet.yMax(), 1080);
    // The map centres the pin's box in the map at half the width and a fifth of the height (the
    // pin itself is counter-scaled about its tip), above the sheet.
    ui::Element* rose = pin("Damask Rose");
    EXPECT_TRUE(Near(pins()->LocalToWorld(rose->layout().center()), {960, 1080 / 5.0f}));
    const ui::Rect pinBox = rose->worldBound();
    EXPECT_LE(pinBox.yMax(), sheet.y);

    // Dragged down by more than half its height, it closes.
    Drag(0, {540, sheet.y + 40}, {540, sheet.y + 40 + sheet.height * 0.6f}, 10);
    EXPECT_FALSE(drawerOpen());
}

// With the shipped garden's categories: the chips leave the place where a selected pin is centred
// open, so a tapped pin is covered by no bar or chip and stays tappable.
class ShippedGardenLandscapeTest : public MapLandscapeTest
{
protected:
    void SetUp() override
    {
        garden = "garden/garden.json";
        MapLandscapeTest::SetUp();
    }
};

TEST_F(ShippedGardenLandscapeTest, TappedPinEndsUpClearOfTheBarsAndChips)
{
    ui::Element* row = Own("CategoryButtons", "CategoryButtons");
    ASSERT_EQ(row->childCount(), 6);
    for (const char* title : {"Damask Rose", "Maidenhair Tree", "Sacred Lotus"}) {
        SCOPED_TRACE(title);
        EXPECT_THAT(BarsOverTappedPin(title), IsEmpty());
        EXPECT_EQ(panel.Pick(pin(title)->worldBound().center()), pin(title));
    }
    for (ui::Element* chip : row->Children()) {
        EXPECT_LE(chip->worldBound().yMax(), 1080) << chip->name() << " on the screen";
    }
}

TEST_F(MapLandscapeTest, PhotoPageStays1080WideInTheMiddle)
{
    Select("Damask Rose");
    Tap(*thumb(1));
    StepSeconds(0.1);
    ASSERT_EQ(pages(), 10);
    EXPECT_EQ(viewer->carouselPanel()->ChildAt(1)->worldBound(), (ui::Rect{420, 0, 1080, 1080}));
    EXPECT_EQ(Find("thumbCarouselPlaceHolder")->worldBound().x, 420);
}

}  // namespace
