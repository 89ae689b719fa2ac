/*
 * Runs the map scene headlessly on the six-point test garden and checks what the map's builder
 * makes of it: category toggles, pins placed on their points, and the filtering that toggles do.
 * Most tests follow one path: change garden data or the builder's settings, call Open() to run the
 * delayed build, then tap and read the names, styles and selection back from the element tree.
 * Changes to the data must come before Open(), since the pins are made from it there. Two
 * parameterised suites run sequences of toggle taps, and the last test loads the shipped garden
 * instead.
 */
#include "map/map_init.h"

#include "map/map_components.h"
#include "map_screen_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/document.h"
#include "platform/ui/ui_test_support.h"
#include "shell/shell_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

using garden::ToggleButton;

namespace {

using Names = std::vector<std::string>;

// Titles in file order: category by category, and point by point within each. Lists of shown pins
// are compared in this order too, whatever the order of the taps.
const Names kAllPins = {"Damask Rose", "Dog Rose", "Rosemary", "Thyme", "Olive", "Bare Hedge"};

class MapInitTest : public MapScreenFixture
{
};

// The build is delayed, so the test looks twice: after three frames, when both containers must
// still be empty, and after Open(), whose 0.2 s runs past the delay of 0.1 s.
TEST_F(MapInitTest, BuildsOneToggleAndOnePinPerEntryInFileOrderAfterATenthOfASecond)
{
    Step(3);
    EXPECT_EQ(Find("CategoryButtons")->childCount(), 0);
    EXPECT_EQ(pins()->childCount(), 0);

    Open();
    EXPECT_EQ(NamesOf(Find("CategoryButtons")), (Names{"Roses", "Herbs", "Trees"}));
    for (const char* category : {"Roses", "Herbs", "Trees"}) {
        ASSERT_NE(toggle(category), nullptr) << category;
        EXPECT_EQ(toggle(category)->label(), category);
        EXPECT_FALSE(toggle(category)->value());
    }
    // PinNames lists the pins that exist and ShownPinNames those displayed. They agree here
    // because no toggle is on, which means no filter.
    EXPECT_EQ(PinNames(), kAllPins);
    EXPECT_EQ(ShownPinNames(), kAllPins);
    ui::Element* rose = pin("Damask Rose");
    EXPECT_EQ(rose->typeName(), "Button");
    EXPECT_EQ(rose->parent(), pins());
    EXPECT_EQ(rose->computedStyle().backgroundImage.path, "ui/map/pin");
    EXPECT_EQ(rose->computedStyle().position, ui::Position::Absolute);
}

TEST_F(MapInitTest, APointFarOffTheMapGetsNoPinAndTheOthersStayPickable)
{
    // Set before Open(), as the pins are built from these values. The points made unusable are
    // "Dog Rose" (finite but huge), "Rosemary" (infinite) and "Thyme" (not a number), so a check
    // for finite values alone would let the first one through.
    auto& data = garden::DataManager::Instance()->gardenData;
    data.categories[0].pois[1].position = {1e30f, 0.5f};
    data.categories[1].pois[0].position = {0.5f, std::numeric_limits<float>::infinity()};
    data.categories[1].pois[1].position = {std::nanf(""), 0.5f};
    data.categories[2].pois[0].position = {1.5f, -0.5f};  // outside, but near enough to show
    Open();
    EXPECT_EQ(PinNames(), (Names{"Damask Rose", "Olive", "Bare Hedge"}));
    // Picking and tapping go through the laid-out bounds, so this shows that the points left out
    // have not upset the layout or hit testing of the pins that remain.
    const ui::Vec2 at = pin("Damask Rose")->worldBound().center();
    ASSERT_EQ(panel.Pick(at), pin("Damask Rose"));
    Tap(at);
    EXPECT_EQ(director->selectedMarker(), pin("Damask Rose"));
}

TEST_F(MapInitTest, PinTipLiesOnItsPointAndStaysThereWhenTheMapZooms)
{
    // A round map size makes the expected pixels easy to derive. The pin's tip is 47 px right of
    // and 135 px below its top-left corner, so the point (0.5, 0.5) at (1000, 500) gives left 1000
    // - 47 = 953 and top 500 - 135 = 365. For (0.25, 0.25) it is 500 - 47 = 453 and 250 - 135 =
    // 115.
    Open({2000, 1000});
    ui::Element* rose = pin("Damask Rose");  // at (0.5, 0.5)
    EXPECT_EQ(rose->style().left(), ui::Length::Px(953));
    EXPECT_EQ(rose->style().top(), ui::Length::Px(365));
    ui::Element* dog = pin("Dog Rose");  // at (0.25, 0.25)
    EXPECT_EQ(dog->style().left(), ui::Length::Px(453));
    EXPECT_EQ(dog->style().top(), ui::Length::Px(115));

    // The counter-scale turns the pin about its tip, so the tip keeps marking the point.
    for (float scale : {1.0f, 2.5f}) {
        // At 2.5 the pin's own scale becomes 1 / 2.5 = 0.4. The tip is converted from the pin's
        // box to the map's box, so the map's own zoom drops out and only a shift caused by the
        // counter-scale would show.
        director->SetMapScale(scale);
        Step();
        const ui::Vec2 tip = rose->ChangeCoordinatesTo(*Find("QuilloGardenMap"), ui::Vec2{47, 135});
        EXPECT_NEAR(tip.x, 1000, 0.01) << "scale " << scale;
        EXPECT_NEAR(tip.y, 500, 0.01) << "scale " << scale;
    }
}

// The map shows at its start scale (1.1) before any pinch: a new pin is counter-scaled at once,
// so it shows at its own size from the first frame it is drawn.
TEST_F(MapInitTest, PinsAreCounterScaledFromTheirCreation)
{
    Open();
    // The expected values below are worked out from this start scale, so the test stops here if
    // the scene's scale changes.
    ASSERT_FLOAT_EQ(Find("QuilloGardenMap")->scale(), 1.1f);
    ASSERT_FALSE(PinNames().empty());
    for (ui::Element* p : pins()->Children()) {
        EXPECT_FLOAT_EQ(p->scale(), 1 / 1.1f) << p->name();
        // The pin is 94 px wide in its own box: 94 * (1 / 1.1) * 1.1 is 94 px on the panel again.
        EXPECT_NEAR(p->worldBound().width, 94, 0.01) << p->name();
    }
}

// Each pin is a copy of one made from the template. A pin made the long way, as the template's
// button taken out of an instance of its own, must be the same in every respect and behave alike.
class PinCopyTest : public MapInitTest
{
protected:
    // Call it after Open(): it reads the map's laid-out size and the current scale, which the
    // pin's place and size depend on. The button is taken out of its template instance, so the
    // caller owns it alone and must insert it among the pins.
    std::unique_ptr<ui::Element> PinFromTheTemplate(const std::string& title, garden::Vector2 position)
    {
        auto document = player.Find<ui::DocumentLibrary>()->Template(player.AssetPath("ui/map/pin.uxml"));
        EXPECT_TRUE(document) << document.error().ToString();
        std::unique_ptr<ui::Element> pin = document.value()->Instantiate()->Q("MyPIn11")->RemoveFromParent();
        const ui::Rect& map = Find("QuilloGardenMap")->layout();
        pin->style().SetBackgroundImage(ui::Picture(screen->GetComponent<garden::MapInit>()->_marker));
        pin->SetName(title);
        pin->SetScale(1 / director->currentScale());
        pin->style().SetLeft(ui::Length::Px(position.x * map.width - garden::MapInit::market_offset_x));
        pin->style().SetTop(ui::Length::Px(position.y * map.height - garden::MapInit::market_offset_y));
        // The name is read when the click arrives, not captured here, so the pin selects whatever
        // its name says at that moment.
        pin->RegisterCallback<ui::ClickEvent>([](ui::ClickEvent& event) {
            garden::MapDirector::Instance()->ClickOnMarker(event.currentTarget()->name());
        });
        return pin;
    }

    // What the pin does, fact by fact: taps on it, selections of it and of another pin, and the
    // drawer closing.
    using Facts = std::vector<std::pair<std::string, std::string>>;
    // The pin must be in the tree and the only one of its title, because selection goes by name.
    // The steps build on each other: each fact is read from the state the previous step left, so
    // two pins can be compared only if both go through the whole sequence in this order.
    Facts Behaviour(ui::Element& pin)
    {
        Facts facts;
        auto note = [&](std::string fact, std::string value) {
            facts.emplace_back(std::move(fact), std::move(value));
        };
        // Turns a list of names into one comparable string; no highlighted pin gives an empty
        // string.
        auto joined = [](const std::vector<std::string>& names) {
            std::string all;
            for (const std::string& name : names) {
                all += (all.empty() ? "" : ", ") + name;
            }
            return all;
        };
        // Two separate counts: the click events that reach the element, and the button's own
        // clicked signal. A tap must raise each exactly once, giving "1 1".
        int clicks = 0, clicked = 0;
        pin.RegisterCallback<ui::ClickEvent>([&](ui::ClickEvent&) { ++clicks; });
        auto* button = dynamic_cast<ui::Button*>(&pin);
        note("a button", button ? "yes" : "no");
        if (button) {
            button->clicked.Add([&] { ++clicked; });
        }
        note("picked at its centre", panel.Pick(pin.worldBound().center()) == &pin ? "yes" : "no");
        Tap(pin);
        StepSeconds(0.2);
        note("clicks and raised clicks of a tap", std::to_string(clicks) + " " + std::to_string(clicked));
        note("selected after a tap", director->selectedMarker() == &pin ? "yes" : "no");
        note("highlighted after a tap", joined(HighlightedPins()));
        note("picture after a tap", pin.computedStyle().backgroundImage.path);
        note("drawer after a tap", drawerOpen() ? Text("Title") : "closed");
        // Selecting "Olive" must take the highlight away from this pin and give it back its plain
        // picture. The next step selects this pin again by name, without a tap.
        director->ClickOnMarker("Olive");
        StepSeconds(0.2);
        note("highlighted after another pin", joined(HighlightedPins()));
        note("picture after another pin", pin.computedStyle().backgroundImage.path);
        director->ClickOnMarker(pin.name());
        StepSeconds(0.2);
        note("highlighted when selected by name", joined(HighlightedPins()));
        director->HideDrawer();
        Step();
        note("highlighted after the drawer closed", joined(HighlightedPins()));
        note("picture after the drawer closed", pin.computedStyle().backgroundImage.path);
        return facts;
    }
};

// Compares the two pins first as elements, side by side, and then by behaviour, each alone. The
// final literal list is needed as well, since two pins that were wrong in the same way would still
// equal each other.
TEST_F(PinCopyTest, ACopiedPinIsThePinItsTemplateMakes)
{
    Open();
    const garden::GardenPOI& rose = garden::DataManager::Instance()->gardenData.categories[0].pois[0];
    ui::Element* copied = pin(rose.title);
    ASSERT_NE(copied, nullptr);
    const int index = pins()->IndexOf(copied);
    ui::Element* made = pins()->Insert(index + 1, PinFromTheTemplate(rose.title, rose.position));
    // A frame is run first so that the inserted pin has its computed style and layout when the two
    // are compared.
    Step();
    ui::ExpectSameElement(*copied, *made, "pin");

    // One at a time in the same place among the pins.
    std::unique_ptr<ui::Element> madeAside = pins()->Remove(made);
    Step();
    const Facts ofCopy = Behaviour(*copied);
    // The made pin takes over the copy's index, so neighbours and drawing order are the same for
    // both runs. The copy is held to the end of the test rather than destroyed.
    std::unique_ptr<ui::Element> copyAside = pins()->Remove(copied);
    pins()->Insert(index, std::move(madeAside));
    Step();
    const Facts ofMade = Behaviour(*made);
    EXPECT_EQ(ofCopy, ofMade);
    // And they are the facts of a pin.
    EXPECT_EQ(ofCopy, (Facts{{"a button", "yes"},
                             {"picked at its centre", "yes"},
                             {"clicks and raised clicks of a tap", "1 1"},
                             {"selected after a tap", "yes"},
                             {"highlighted after a tap", "Damask Rose"},
                             {"picture after a tap", director->_markerSelected},
                             {"drawer after a tap", "Damask Rose"},
                             {"highlighted after another pin", "Olive"},
                             {"picture after another pin", "ui/map/pin"},
                             {"highlighted when selected by name", "Damask Rose"},
                             {"highlighted after the drawer closed", ""},
                             {"picture after the drawer closed", "ui/map/pin"}}));
}

// The failure must stay limited to the pins: the three toggles are still built. The message is
// expected once, not once for each of the garden's six points.
TEST_F(MapInitTest, APinTemplateThatCannotBeCopiedIsAnErrorAndBuildsNoPins)
{
    // Its "MyPIn11" is a text field, a control with parts of its own.
    screen->GetComponent<garden::MapInit>()->pinAsset = "../tests/map/data/field_pin.uxml";
    Open();
    EXPECT_EQ(pins()->childCount(), 0);
    EXPECT_EQ(Find("CategoryButtons")->childCount(), 3);
    EXPECT_EQ(log.CountContaining("MapInit: the element \"MyPIn11\" of "), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("field_pin.uxml cannot be copied into pins: it is a TextField"), 1)
        << log.Dump();
}

// Each tap flips a toggle, so a category named twice in `taps` ends up off.
struct FilterCase
{
    // Also used as the test's name suffix, so it must be unique in its suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<const char*> taps;  // toggles tapped, in order
    Names shown;
};
// GoogleTest finds this overload by its name and prints the case's name in failure messages in
// place of the raw bytes of the struct.
void PrintTo(const FilterCase& c, std::ostream* out)
{
    *out << c.name;
}

class CategoryFilter : public MapInitTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(CategoryFilter, ShowsThePinsOfTheChosenCategoriesOrAllWhenNoneIsChosen)
{
    Open();
    for (const char* category : GetParam().taps) {
        Tap(*toggle(category));
    }
    EXPECT_EQ(ShownPinNames(), GetParam().shown);
    // The pins that are not shown are hidden by their own display style.
    for (ui::Element* p : pins()->Children()) {
        // Looking pins up by name works because titles are unique in this garden. The suite with
        // shared titles compares the ordered list only.
        const bool shown =
            std::set<std::string>(GetParam().shown.begin(), GetParam().shown.end()).count(p->name());
        EXPECT_EQ(p->style().display(), shown ? ui::Display::Flex : ui::Display::None) << p->name();
    }
}

// In "TreesLeft" Herbs goes on, Trees goes on and Herbs goes off, so only Trees filters.
// "TwoOnAndOff" ends with no toggle on, which shows everything again, just as having every toggle
// on does.
INSTANTIATE_TEST_SUITE_P(
    Toggles, CategoryFilter,
    ::testing::Values(
        FilterCase{"Roses", {"Roses"}, {"Damask Rose", "Dog Rose"}},
        FilterCase{"Herbs", {"Herbs"}, {"Rosemary", "Thyme"}},
        FilterCase{"RosesAndTrees", {"Roses", "Trees"}, {"Damask Rose", "Dog Rose", "Olive", "Bare Hedge"}},
        FilterCase{"RosesOnAndOff", {"Roses", "Roses"}, kAllPins},
        FilterCase{"EveryCategory", {"Roses", "Herbs", "Trees"}, kAllPins},
        FilterCase{"TwoOnAndOff", {"Roses", "Herbs", "Roses", "Herbs"}, kAllPins},
        FilterCase{"TreesLeft", {"Herbs", "Trees", "Herbs"}, {"Olive", "Bare Hedge"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Data the garden's reader would warn about or refuse, set in code before the pins are built: a
// run over the toggles in child order sets the pins of every point of each toggle's category by
// title, so a pin ends with the display of the last toggle whose category has its title.
enum class Garden
{
    SharedTitle,  // Trees' "Olive" titled "Rosemary", like a point of Herbs: two pins of that name
    SharedName    // Trees named "Herbs": both "Herbs" toggles find the first; Trees' pins stay shown
};
struct TogglesCase
{
    const char* name;
    Garden garden;
    // Child numbers rather than names, because with two toggles called "Herbs" a lookup by name
    // would reach only the first.
    std::vector<int> taps;  // toggles tapped, by child number
    Names shown;
};
void PrintTo(const TogglesCase& c, std::ostream* out)
{
    *out << c.name;
}

class CategoryFilterByTitle : public MapInitTest, public ::testing::WithParamInterface<TogglesCase>
{
};

// Traced for "NameFirstHerbs": child 1 is on and shows "Rosemary" and "Thyme", then child 2, off,
// finds the same category and hides them again. "Olive" and "Bare Hedge" belong to the category
// that no toggle finds, so they keep their display.
TEST_P(CategoryFilterByTitle, GivesEachPinTheDisplayOfTheLastToggleWithItsTitle)
{
    auto& categories = garden::DataManager::Instance()->gardenData.categories;
    if (GetParam().garden == Garden::SharedTitle) {
        categories[2].pois[0].title = "Rosemary";
    } else {
        categories[2].name = "Herbs";
    }
    Open();
    for (int child : GetParam().taps) {
        Tap(*Find("CategoryButtons")->ChildAt(child));
    }
    EXPECT_EQ(ShownPinNames(), GetParam().shown);
}

using enum Garden;
// The fifth name is the renamed "Olive", so "Rosemary" stands twice.
const Names kSharedTitlePins = {"Damask Rose", "Dog Rose", "Rosemary", "Thyme", "Rosemary", "Bare Hedge"};
// The same titles as the unchanged garden, since only a category's name differs.
const Names kSharedNamePins = {"Damask Rose", "Dog Rose", "Rosemary", "Thyme", "Olive", "Bare Hedge"};

// "TitleTreesOffAgain" taps Herbs on, then Trees on and off, and so ends like "TitleHerbs" with
// "Thyme" alone. "TitleBackAndForth" taps each toggle twice, leaving none on and every pin shown.
INSTANTIATE_TEST_SUITE_P(
    Toggles, CategoryFilterByTitle,
    ::testing::Values(
        TogglesCase{"TitleNoToggle", SharedTitle, {}, kSharedTitlePins},
        TogglesCase{"TitleRoses", SharedTitle, {0}, {"Damask Rose", "Dog Rose"}},
        // Trees comes after Herbs and is off: both "Rosemary" pins hide.
        TogglesCase{"TitleHerbs", SharedTitle, {1}, {"Thyme"}},
        TogglesCase{"TitleTrees", SharedTitle, {2}, {"Rosemary", "Rosemary", "Bare Hedge"}},
        TogglesCase{
            "TitleHerbsAndTrees", SharedTitle, {1, 2}, {"Rosemary", "Thyme", "Rosemary", "Bare Hedge"}},
        TogglesCase{"TitleRosesAndHerbs", SharedTitle, {0, 1}, {"Damask Rose", "Dog Rose", "Thyme"}},
        TogglesCase{"TitleEveryToggle", SharedTitle, {0, 1, 2}, kSharedTitlePins},
        TogglesCase{"TitleHerbsOnAndOff", SharedTitle, {1, 1}, kSharedTitlePins},
        TogglesCase{"TitleTreesOffAgain", SharedTitle, {1, 2, 2}, {"Thyme"}},
        TogglesCase{"TitleRosesOffAfterAll",
                    SharedTitle,
                    {0, 1, 2, 0},
                    {"Rosemary", "Thyme", "Rosemary", "Bare Hedge"}},
        TogglesCase{"TitleBackAndForth", SharedTitle, {2, 0, 2, 1, 0, 1}, kSharedTitlePins},
        TogglesCase{"NameFirstHerbs", SharedName, {1}, {"Olive", "Bare Hedge"}},
        TogglesCase{"NameSecondHerbs", SharedName, {2}, {"Rosemary", "Thyme", "Olive", "Bare Hedge"}},
        TogglesCase{"NameRoses", SharedName, {0}, {"Damask Rose", "Dog Rose", "Olive", "Bare Hedge"}},
        TogglesCase{"NameRosesOnAndOff", SharedName, {0, 0}, kSharedNamePins}),
    [](const auto& info) { return std::string(info.param.name); });

// "Herbs" is tapped twice so that switching on and switching off are both covered. Each round
// opens the drawer and the tap closes it, which gives three pairs of true and false.
TEST_F(MapInitTest, EveryToggleChangeClosesTheDrawer)
{
    Open();
    std::vector<bool> changes;
    director->drawerManipulator()->DrawerVisibleChanged.Add(
        [&](bool visible) { changes.push_back(visible); });
    for (const char* category : {"Herbs", "Herbs", "Trees"}) {
        director->InitAndShowDrawer("Olive");
        ASSERT_TRUE(drawerOpen());
        Tap(*toggle(category));
        EXPECT_FALSE(drawerOpen()) << category;
        // Moved down by its full height, the drawer is already at its closed position when Tap
        // returns.
        EXPECT_FLOAT_EQ(drawer()->translate().y, drawer()->layout().height);
    }
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false, true, false}));
    // Turned off from code, as the pin selection does, it closes the drawer too.
    director->InitAndShowDrawer("Olive");
    // "Trees" is still on from the loop's last tap, so setting it to false is a real change of
    // value.
    toggle("Trees")->SetValue(false);
    EXPECT_FALSE(drawerOpen());
}

// The toggles belong to the panel's tree and outlive the component that made them. One tapped
// afterwards still changes its own value, but must not reach the destroyed builder, so all pins
// stay shown.
TEST_F(MapInitTest, TogglesOutlivingTheBuilderNoLongerFilter)
{
    Open();
    player.Destroy(screen->GetComponent<garden::MapInit>());
    Step();
    Tap(*toggle("Roses"));
    EXPECT_TRUE(toggle("Roses")->value());
    EXPECT_EQ(ShownPinNames(), kAllPins);
}

// The template here loads but lacks the element that pins are made from. As with a template that
// cannot be copied, the toggles are still built and the error is logged once.
TEST_F(MapInitTest, ABadPinTemplateIsAnErrorAndBuildsNoPins)
{
    screen->GetComponent<garden::MapInit>()->pinAsset = "ui/map/photo_thumb.uxml";  // no "MyPIn11"
    Open();
    EXPECT_EQ(pins()->childCount(), 0);
    EXPECT_EQ(Find("CategoryButtons")->childCount(), 3);
    EXPECT_EQ(log.CountContaining("MapInit: the template ui/map/photo_thumb.uxml has no element \"MyPIn11\""),
              1)
        << log.Dump();
}

// The shipped scene and garden: six categories and 37 points of interest.
class MapSceneTest : public ScreenFixture
{
};

// Registers the components without replacing the DataManager, so the scene reads the garden file
// it names itself. The counts must be updated when categories or points are added to that garden.
TEST_F(MapSceneTest, BuildsAToggleForEveryCategoryAndAPinForEveryPoint)
{
    garden::RegisterDataComponents(player.registry());
    garden::RegisterMediaComponents(player.registry());
    garden::RegisterMapComponents(player.registry());
    AddIdleSensors(player);
    garden::RegisterShellComponents(player.registry());
    auto loaded = player.LoadScene("Map");
    ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
    StepSeconds(0.2);
    EXPECT_EQ(Find("CategoryButtons")->childCount(), 6);
    EXPECT_EQ(Find("Pins")->childCount(), 37);
    EXPECT_NE(Find("Pins")->Q("Maidenhair Tree"), nullptr);
    // Covers everything logged from the test's start, so an error in loading the scene fails it
    // even when the counts are right.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << log.Dump();
}

}  // namespace
