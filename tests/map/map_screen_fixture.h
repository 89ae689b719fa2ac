#pragma once

#include "data/data_manager.h"
#include "map/map_director.h"
#include "map/map_init.h"
#include "media/media_viewer.h"
#include "platform/ui/scroll_view.h"
#include "shell/toggle_button.h"
#include "support/screen_fixture.h"

#include <memory>
#include <string>
#include <vector>

// The map screen's document with the test garden (three categories: Roses with "Damask Rose"
// (ten photos) and "Dog Rose" (one), Herbs with "Rosemary" and "Thyme", Trees with "Olive" and
// "Bare Hedge" (no photos)), the photo viewer hidden, and the map's controller and builder, as
// the Map scene has them. Open() starts it and lets the delayed start-up run.
class MapScreenFixture : public ScreenFixture
{
protected:
    engine::GameObject* screen = nullptr;
    garden::MapDirector* director = nullptr;
    garden::MediaViewer* viewer = nullptr;

    void SetUp() override
    {
        screen = AddScreen("MapScreen", AssetPath("ui/map/map.uxml"));
        ASSERT_NE(screen, nullptr);
        auto data = std::make_unique<garden::DataManager>();
        data->gardenDataJson = "../tests/map/data/map_garden.json";
        screen->AddComponent(std::move(data));
        auto media = std::make_unique<garden::MediaViewer>();
        media->SetEnabled(false);
        viewer = static_cast<garden::MediaViewer*>(screen->AddComponent(std::move(media)));
        director = screen->AddComponent<garden::MapDirector>();
        screen->AddComponent<garden::MapInit>();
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

    bool drawerOpen() const { return director->drawerManipulator()->DrawerVisible(); }
    ui::Element* drawer() const { return Find("DrawerPanel"); }
    std::string Text(const char* name) const { return panel.visualTree().Q<ui::TextElement>(name)->text(); }
    ui::Element* photos() const { return Find("Photos"); }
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
    ui::ScrollView* strip() const { return panel.visualTree().Q<ui::ScrollView>("PhotosScrollView"); }
    ui::Element* carouselControls() const { return Find("CarouselControls"); }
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
