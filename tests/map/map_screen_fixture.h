#pragma once

#include "data/data_manager.h"
#include "idle_sensors.h"
#include "map/map_components.h"
#include "map/map_director.h"
#include "map/map_init.h"
#include "media/media_viewer.h"
#include "platform/ui/scroll_view.h"
#include "shell/shell_components.h"
#include "shell/toggle_button.h"
#include "support/screen_fixture.h"

#include <memory>
#include <string>
#include <vector>

// The app's Map scene (assets/scenes/Map.json: the map screen's document with its garden data,
// the photo viewer hidden, and the map's controller and builder) with the test garden in place of
// the shipped one (three categories: Roses with "Damask Rose" (ten photos) and "Dog Rose" (one),
// Herbs with "Rosemary" and "Thyme", Trees with "Olive" and "Bare Hedge" (no photos)), and the
// explorer with idle sensors. Open()
// starts it and lets the delayed start-up run. `garden` names another garden file (under the
// assets root) for a test that needs other points of interest.
class MapScreenFixture : public ScreenFixture
{
protected:
    engine::GameObject* screen = nullptr;
    garden::MapDirector* director = nullptr;
    garden::MediaViewer* viewer = nullptr;
    std::string garden = "../tests/map/data/map_garden.json";
    std::string signs;  // a sign file (under the assets root) in place of the shipped first one

    void SetUp() override
    {
        garden::RegisterShellControls();
        engine::ComponentRegistry& registry = player.registry();
        garden::RegisterMediaComponents(registry);
        garden::RegisterMapComponents(registry);
        AddIdleSensors(player);
        garden::RegisterShellComponents(registry);  // the scene's back button
        // The scene's own DataManager, made to read the test garden before it wakes.
        engine::ComponentRegistry data;
        garden::RegisterDataComponents(data);
        registry.RegisterFactory("DataManager", [this, data](const engine::Json& settings, auto& problems) {
            auto made = data.Create("DataManager", settings, problems);
            if (made) {
                auto& manager = static_cast<garden::DataManager&>(*made);
                manager.gardenDataJson = garden;
                if (!signs.empty()) {
                    manager.qrsignDataJson = signs;
                }
            }
            return made;
        });
        auto loaded = player.LoadScene("Map");
        ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
        screen = player.objects().front().get();
        director = screen->GetComponent<garden::MapDirector>();
        viewer = screen->GetComponent<garden::MediaViewer>();
        ASSERT_NE(director, nullptr);
        ASSERT_NE(viewer, nullptr);
    }

    // Runs the first frames: the map starts, and 0.1 s later the toggles and pins are built and
    // the drawer is pushed down. `mapSize`, when given, is the map's laid-out size by then.
    void Open(ui::Vec2 mapSize = {})
    {
        if (mapSize.x > 0) {
            Find("QuilloGardenMap")->style().SetWidth(ui::Length::Px(mapSize.x));
            Find("QuilloGardenMap")->style().SetHeight(ui::Length::Px(mapSize.y));
        }
        StepSeconds(0.2);
    }

    // A finger pressed and released at a panel point, and the frame after.
    void Tap(ui::Vec2 at, ui::Vec2 releaseOffset = {})
    {
        FingerDown(0, at);
        Step();
        FingerUp(0, at + releaseOffset);
        Step(2);
    }
    void Tap(const ui::Element& element) { Tap(element.worldBound().center()); }

    ui::Element* pins() const { return Find("Pins"); }
    ui::Element* pin(const std::string& title) const { return pins()->Q(title); }
    std::vector<std::string> PinNames() const { return NamesOf(pins()); }
    std::vector<std::string> ShownPinNames() const
    {
        std::vector<std::string> shown;
        for (ui::Element* p : pins()->Children()) {
            if (p->computedStyle().display == ui::Display::Flex) {
                shown.push_back(p->name());
            }
        }
        return shown;
    }
    garden::ToggleButton* toggle(const std::string& category) const
    {
        return Find("CategoryButtons")->Q<garden::ToggleButton>(category);
    }
    // The pins that show the selected picture.
    std::vector<std::string> HighlightedPins() const
    {
        std::vector<std::string> highlighted;
        for (ui::Element* p : pins()->Children()) {
            if (p->computedStyle().backgroundImage.path == director->_markerSelected) {
                highlighted.push_back(p->name());
            }
        }
        return highlighted;
    }

    // An element of the screen's own: `container`, a child of "MapScreen", or the first element
    // named `name` inside it. Pins, named by any title, stand elsewhere.
    ui::Element* Own(std::string_view container, std::string_view name) const
    {
        for (ui::Element* child : Find("MapScreen")->Children()) {
            if (child->name() == container) {
                return child->name() == name ? child : child->Q(name);
            }
        }
        return nullptr;
    }
    // Taps the pin of `title`, brought into view first, and gives the bars over the map that it
    // overlaps once the map has centred it: "TopBar" and the category toggles, by name.
    std::vector<std::string> BarsOverTappedPin(const std::string& title)
    {
        ui::Element* plant = pin(title);
        director->ClickOnMarker(title);
        director->HideDrawer();
        StepSeconds(1);
        Tap(*plant);
        StepSeconds(0.5);
        EXPECT_EQ(director->selectedMarker(), plant);
        const ui::Rect box = plant->worldBound();
        std::vector<std::string> over;
        auto check = [&](const ui::Element& bar) {
            const ui::Rect b = bar.worldBound();
            if (box.x < b.xMax() && b.x < box.xMax() && box.y < b.yMax() && b.y < box.yMax()) {
                over.push_back(bar.name());
            }
        };
        check(*Own("TopBar", "TopBar"));
        for (ui::Element* chip : Own("CategoryButtons", "CategoryButtons")->Children()) {
            check(*chip);
        }
        return over;
    }
    bool drawerOpen() const { return director->drawerManipulator()->DrawerVisible(); }
    ui::Element* drawer() const { return Own("DrawerContainer", "DrawerPanel"); }
    // The scroll view of the drawer's texts and photo strip, and what it holds them in.
    ui::ScrollView* drawerScroll() const
    {
        return dynamic_cast<ui::ScrollView*>(Own("DrawerContainer", "DrawerScrollView"));
    }
    ui::Element* drawerTexts() const { return drawerScroll()->contentContainer(); }
    // A text of the drawer; "(none)" when it has no such text element.
    std::string Text(const char* name) const
    {
        auto* text = dynamic_cast<ui::TextElement*>(Own("DrawerContainer", name));
        return text ? text->text() : "(none)";
    }
    ui::Element* photos() const { return carouselControls()->Q("Photos"); }
    ui::Element* thumb(int i) const { return photos()->ChildAt(i); }
    bool marked(int i) const { return thumb(i)->Q("photohere")->HasClass("photo-thumb-sel"); }
    int markedCount() const
    {
        int count = 0;
        for (int i = 0; i < photos()->childCount(); ++i) {
            count += marked(i);
        }
        return count;
    }
    ui::ScrollView* strip() const
    {
        ui::Element* controls = carouselControls();
        return controls ? controls->Q<ui::ScrollView>("PhotosScrollView") : nullptr;
    }
    // Where it is: in the drawer, or in the photo viewer's controls while the viewer is open.
    ui::Element* carouselControls() const
    {
        ui::Element* inDrawer = Own("DrawerContainer", "CarouselControls");
        return inDrawer ? inDrawer : Own("MediaViewerControls", "CarouselControls");
    }
    int pages() const { return viewer->carouselPanel() ? viewer->carouselPanel()->childCount() : 0; }

    static std::vector<std::string> NamesOf(const ui::Element* parent)
    {
        std::vector<std::string> names;
        for (ui::Element* child : parent->Children()) {
            names.push_back(child->name());
        }
        return names;
    }
};
