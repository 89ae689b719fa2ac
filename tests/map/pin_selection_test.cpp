// Selecting pins on the map screen: by a tap on a pin or by title from elsewhere in the app, and
// dropping the selection with a tap on the map.
#include "map/geometry/common_utils.h"
#include "map/map_director.h"

#include "map_screen_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using ::testing::IsEmpty;

class PinSelectionTest : public MapScreenFixture
{
protected:
    // Selects by title and lets the deferred half run.
    void Select(const std::string& title)
    {
        director->ClickOnMarker(title);
        StepSeconds(0.12);
    }
    ui::Element* map() const { return Find("QuilloGardenMap"); }
};

TEST_F(PinSelectionTest, TappingAPinCentresTheMapOnItThenOpensTheDrawerAndHighlightsIt)
{
    Open();
    ui::Element* rose = pin("Damask Rose");
    const ui::Vec2 at = rose->worldBound().center();
    ASSERT_EQ(panel.Pick(at), rose);

    Tap(at);
    EXPECT_EQ(director->selectedMarker(), rose);
    EXPECT_FALSE(drawerOpen()) << "the second half waits a tenth of a second";
    EXPECT_TRUE(HighlightedPins().empty());

    // Frame by frame, so that the centring is seen before the map settles in later frames.
    while (!drawerOpen() && player.time().time < 1) {
        Step();
    }
    const ui::Rect box = rose->layout();
    const ui::Vec2 centre =
        map()->LocalToWorld(ui::Vec2{box.x + box.width * 0.5f, box.y + box.height * 0.5f});
    EXPECT_NEAR(centre.x, 540, 0.05);
    EXPECT_NEAR(centre.y, 1920 / 5.0, 0.05);
    EXPECT_EQ(Text("Title"), "Damask Rose");
    EXPECT_EQ(HighlightedPins(), Names{"Damask Rose"});
    EXPECT_EQ(rose->computedStyle().backgroundImage.path, "ui/map/pin_selected");
}

// The thumbnails a drawer is about to show decode during the tenth of a second before it opens.
TEST_F(PinSelectionTest, TappingAPinStartsDecodingItsThumbnailsAtOnce)
{
    struct Pictures : ui::PictureSource
    {
        // Every picture as big as a pin's, which sizes the pins.
        ui::Picture Find(const std::string& path) override { return ui::Picture(path, 94, 135); }
        void Prefetch(const std::string& path) override { prefetched.push_back(path); }
        Names prefetched;
    } pictures;
    panel.SetPictureSource(&pictures);
    Open();
    pictures.prefetched.clear();

    ui::Element* rose = pin("Damask Rose");
    ASSERT_EQ(panel.Pick(rose->worldBound().center()), rose);
    Tap(rose->worldBound().center());
    ASSERT_EQ(director->selectedMarker(), rose);
    EXPECT_FALSE(drawerOpen());
    Names thumbnails;
    for (const std::string& photo :
         garden::DataManager::Instance()->GardenPOIs().Find("Damask Rose")->photos) {
        thumbnails.push_back(garden::ThumbnailResource(photo));
    }
    EXPECT_EQ(thumbnails.size(), 10u);
    EXPECT_EQ(pictures.prefetched, thumbnails);
    panel.SetPictureSource(nullptr);
}

// Past the touch slop a press on a pin is a pan of the map: the pin under the finger is not
// selected on release, and the map stays where the finger put it.
TEST_F(PinSelectionTest, PressingAPinAndPanningMovesTheMapAndOpensNothing)
{
    Open();
    ui::Element* rose = pin("Damask Rose");
    const ui::Vec2 at = rose->worldBound().center();
    ASSERT_EQ(panel.Pick(at), rose);
    const ui::Vec3 before = map()->translate();
    Drag(0, at, at + ui::Vec2{-150, 100}, 10, false);
    EXPECT_NEAR(map()->translate().x, before.x - 150, 0.01);
    EXPECT_NEAR(map()->translate().y, before.y + 100, 0.01);
    EXPECT_EQ(panel.Pick(at + ui::Vec2{-150, 100}), rose) << "the pin followed the finger";
    LiftFingers();
    StepSeconds(0.2);
    EXPECT_EQ(director->selectedMarker(), nullptr);
    EXPECT_FALSE(drawerOpen());
    EXPECT_TRUE(HighlightedPins().empty());
}

// A pin at the map's upper edge comes out from under the top bar and the category row (here two
// rows of toggles) once selected, and stays tappable there when the map settles.
class TopEdgePinTest : public PinSelectionTest
{
protected:
    void SetUp() override
    {
        garden = "../tests/map/data/top_edge_garden.json";
        PinSelectionTest::SetUp();
        Open();
    }
};

TEST_F(TopEdgePinTest, APinAtTheMapsTopEdgeIsNotLeftUnderTheCategoryRow)
{
    ui::Element* row = Own("CategoryButtons", "CategoryButtons");
    ASSERT_GT(row->worldBound().height, 150) << "two rows of toggles";
    ui::Element* top = pin("Top Edge");
    auto tappable = [&] {
        const ui::Vec2 centre = top->worldBound().center();
        return centre.y > row->worldBound().yMax() && panel.Pick(centre) == top;
    };
    EXPECT_FALSE(tappable()) << "at the start the map's top edge is under the bars";

    // Selected, the map centres it; with the drawer closed the map settles and it stays tappable.
    Select("Top Edge");
    director->HideDrawer();
    StepSeconds(2);
    EXPECT_TRUE(tappable());

    // Pushed back under the bars and brought out again by hand, it stays out.
    Drag(0, {540, 1200}, {540, 900}, 10);
    StepSeconds(2);
    EXPECT_FALSE(tappable());
    Drag(0, {540, 900}, {540, 1300}, 10);
    StepSeconds(2);
    EXPECT_TRUE(tappable());
    // The map still covers the viewport at the sides and the bottom.
    ui::Vec2 topleft, bottomRight;
    EXPECT_EQ(director->CheckForEmptySpaceAroundMap(topleft, bottomRight) & ~garden::kEmptyTop, 0);
}

// The category row takes presses only on its toggles: beside them the map pans and its pins are
// tapped. The shipped garden's six categories fill two rows, the second one half.
class ShippedGardenPinTest : public PinSelectionTest
{
protected:
    void SetUp() override
    {
        garden = "garden/garden.json";
        PinSelectionTest::SetUp();
        Open();
    }
    bool OnAChip(ui::Vec2 at) const
    {
        for (ui::Element* chip : Own("CategoryButtons", "CategoryButtons")->Children()) {
            if (chip->worldBound().Contains(at)) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ShippedGardenPinTest, PressesBesideTheTogglesReachTheMapAndItsPins)
{
    ui::Element* row = Own("CategoryButtons", "CategoryButtons");
    ASSERT_GT(row->worldBound().height, 150) << "two rows of toggles";
    auto* last = static_cast<garden::ToggleButton*>(row->ChildAt(row->childCount() - 1));
    const ui::Rect chip = last->worldBound();
    const ui::Vec2 beside{row->worldBound().xMax() - 40, chip.center().y};
    ASSERT_FALSE(OnAChip(beside));
    EXPECT_EQ(panel.Pick(beside), map());

    const ui::Vec2 before = map()->translate().xy();
    Drag(0, beside, beside + ui::Vec2{-60, 40}, 10, false);
    EXPECT_NEAR(map()->translate().x, before.x - 60, 0.5);
    EXPECT_NEAR(map()->translate().y, before.y + 40, 0.5);
    LiftFingers();
    StepSeconds(1);

    // A pin seen in the row's box between the toggles is tapped.
    ui::Element* seen = nullptr;
    for (ui::Element* p : pins()->Children()) {
        const ui::Vec2 centre = p->worldBound().center();
        if (!seen && row->worldBound().Contains(centre) && !OnAChip(centre) && panel.Pick(centre) == p) {
            seen = p;
        }
    }
    ASSERT_NE(seen, nullptr) << "a pin of the shipped garden shows beside the toggles";
    Tap(*seen);
    EXPECT_EQ(director->selectedMarker(), seen) << seen->name();

    const bool value = last->value();
    Tap(*last);
    EXPECT_NE(last->value(), value) << "the toggle still takes its taps";
}

// Tapped, a pin comes to rest below the two rows of toggles: no toggle covers its head, also at
// the lowest zoom, where it stands highest.
TEST_F(ShippedGardenPinTest, TappedPinEndsUpClearOfTheBarsAndChips)
{
    ASSERT_EQ(Own("CategoryButtons", "CategoryButtons")->childCount(), 6);
    for (float scale : {1.1f, 1.0f}) {  // the start's, and the lowest
        director->SetMapScale(scale);
        for (const char* title : {"Damask Rose", "Maidenhair Tree", "Sacred Lotus"}) {
            SCOPED_TRACE(testing::Message() << title << " at zoom " << std::setprecision(2) << scale);
            EXPECT_THAT(BarsOverTappedPin(title), IsEmpty());
            EXPECT_EQ(panel.Pick(pin(title)->worldBound().center()), pin(title));
        }
    }
}

// Pins made later are drawn over earlier ones; the selected pin is drawn over all of them, so
// its tip shows, while "Pins" keeps its order.
class CrowdedPinsTest : public PinSelectionTest
{
protected:
    void SetUp() override
    {
        garden = "../tests/map/data/crowded_garden.json";
        PinSelectionTest::SetUp();
        Open();
    }
    // A point of the pin just above its tip, where the plant is.
    ui::Vec2 NearTip(const std::string& title) const { return pin(title)->LocalToWorld(ui::Vec2{47, 125}); }
};

TEST_F(CrowdedPinsTest, TheSelectedPinIsDrawnAndPickedAboveItsNeighbours)
{
    ASSERT_EQ(panel.Pick(NearTip("Lavender")), pin("Sage")) << "covered by the later pin";
    Select("Lavender");
    EXPECT_EQ(pins()->topChild(), pin("Lavender"));
    EXPECT_EQ(panel.Pick(NearTip("Lavender")), pin("Lavender"));
    EXPECT_EQ(PinNames(), (Names{"Lavender", "Sage", "Thyme"}));
    Select("Thyme");
    EXPECT_EQ(pins()->topChild(), pin("Thyme"));
    director->HideDrawer();
    EXPECT_EQ(pins()->topChild(), nullptr);
    EXPECT_EQ(panel.Pick(NearTip("Lavender")), pin("Sage"));
}

TEST_F(PinSelectionTest, OnlyTheLastSelectedPinIsHighlightedAndClosingTheDrawerClearsIt)
{
    Open();
    Select("Rosemary");
    Select("Olive");
    EXPECT_EQ(HighlightedPins(), Names{"Olive"});
    EXPECT_EQ(pin("Rosemary")->computedStyle().backgroundImage.path, "ui/map/pin");
    EXPECT_EQ(Text("Title"), "Olive");

    director->HideDrawer();
    EXPECT_TRUE(HighlightedPins().empty());
}

// Clearing the highlight leaves every pin with the unselected picture: those selected before,
// and a pin that came with another picture after the last clearing.
TEST_F(PinSelectionTest, ClearingGivesEveryPinTheUnselectedPictureAlsoOnesAddedLater)
{
    Open();
    Select("Rosemary");
    director->HideDrawer();
    auto late = std::make_unique<ui::Element>("Late");
    late->style().SetBackgroundImage(ui::Picture("ui/map/pin_selected"));
    ui::Element* added = pins()->Add(std::move(late));
    Select("Olive");
    Select("Thyme");
    director->HideDrawer();
    for (ui::Element* p : pins()->Children()) {
        EXPECT_EQ(p->computedStyle().backgroundImage.path, "ui/map/pin") << p->name();
    }
    EXPECT_EQ(added->computedStyle().backgroundImage.path, "ui/map/pin");
}

TEST_F(PinSelectionTest, SelectingAPinTheFilterHidesTurnsEveryCategoryOff)
{
    Open();
    Tap(*toggle("Roses"));
    Tap(*toggle("Trees"));
    ASSERT_EQ(pin("Rosemary")->computedStyle().display, ui::Display::None);
    log.Clear();

    Select("Rosemary");
    EXPECT_EQ(log.Count("vs.name: Roses"), 1) << log.Dump();
    EXPECT_EQ(log.Count("vs.name: Herbs"), 1);
    EXPECT_EQ(log.Count("vs.name: Trees"), 1);
    for (const char* category : {"Roses", "Herbs", "Trees"}) {
        EXPECT_FALSE(toggle(category)->value()) << category;
        EXPECT_FALSE(toggle(category)->HasClass(garden::ToggleButton::checkedUssClassName)) << category;
    }
    EXPECT_EQ(ShownPinNames(), PinNames());
    // The filter runs closed the drawer; the deferred half opened it again on the pin.
    EXPECT_TRUE(drawerOpen());
    EXPECT_EQ(Text("Title"), "Rosemary");
    EXPECT_EQ(HighlightedPins(), Names{"Rosemary"});
}

TEST_F(PinSelectionTest, AShownPinLeavesTheFilterAsItIs)
{
    Open();
    Tap(*toggle("Herbs"));
    log.Clear();
    Select("Rosemary");
    EXPECT_TRUE(toggle("Herbs")->value());
    EXPECT_EQ(log.CountContaining("vs.name: "), 0);
    EXPECT_EQ(ShownPinNames(), (Names{"Rosemary", "Thyme"}));
}

TEST_F(PinSelectionTest, SelectingWhileTheViewerIsOpenClosesItFirst)
{
    Open();
    Select("Olive");
    Tap(*thumb(1));
    StepSeconds(0.05);
    ASSERT_TRUE(viewer->enabled());
    ASSERT_EQ(pages(), 3);

    director->ClickOnMarker("Rosemary");
    EXPECT_FALSE(viewer->enabled());
    EXPECT_EQ(Find("MediaViewerControls")->computedStyle().display, ui::Display::None);
    EXPECT_EQ(pages(), 0);
    EXPECT_EQ(carouselControls()->parent(), drawerTexts());
    StepSeconds(0.12);
    EXPECT_TRUE(drawerOpen());
    EXPECT_EQ(Text("Title"), "Rosemary");
    EXPECT_EQ(photos()->childCount(), 2);
    EXPECT_EQ(markedCount(), 0);
}

TEST_F(PinSelectionTest, ANameWithoutAPinIsIgnoredAndCancelsNothingButItsOwnSelection)
{
    Open();
    director->ClickOnMarker("Rosemary");
    director->ClickOnMarker("Oak");
    StepSeconds(0.2);
    EXPECT_EQ(director->selectedMarker(), nullptr);
    EXPECT_FALSE(drawerOpen());
    EXPECT_TRUE(HighlightedPins().empty());
    EXPECT_EQ(log.CountContaining("MapDirector"), 0) << log.Dump();
}

// A press on the map released within 10 panel pixels of it on both axes is a tap: it drops the
// highlight and closes the drawer.
struct TapCase
{
    const char* name;
    ui::Vec2 releaseOffset;
    bool tap;
};
void PrintTo(const TapCase& c, std::ostream* out)
{
    *out << c.name;
}

class MapTap : public PinSelectionTest, public ::testing::WithParamInterface<TapCase>
{
};

TEST_P(MapTap, AReleaseCloseToThePressIsATapOnTheMap)
{
    Open();
    Select("Rosemary");
    Step(2);
    const ui::Vec2 press{200, 620};
    ASSERT_EQ(panel.Pick(press), map());

    Tap(press, GetParam().releaseOffset);
    EXPECT_EQ(drawerOpen(), !GetParam().tap);
    EXPECT_EQ(HighlightedPins(), GetParam().tap ? Names{} : Names{"Rosemary"});
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, MapTap,
    ::testing::Values(TapCase{"InPlace", {0, 0}, true}, TapCase{"NineRightNineDown", {9, 9}, true},
                      TapCase{"NineLeftNineUp", {-9, -9}, true}, TapCase{"NineRightNineUp", {9, -9}, true},
                      TapCase{"TenRight", {10, 0}, false}, TapCase{"TenDown", {0, 10}, false},
                      TapCase{"TenLeft", {-10, 0}, false}, TapCase{"TenUp", {0, -10}, false},
                      TapCase{"TenLeftTenUp", {-10, -10}, false}, TapCase{"FarAway", {60, 40}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
