#include "map/map_init.h"

#include "data/data_manager.h"
#include "map/map_director.h"
#include "platform/engine/log.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_document.h"
#include "shell/toggle_button.h"

namespace garden {
namespace {

constexpr const char* kPinButton = "MyPIn11";

}  // namespace

void MapInit::Start()
{
    ui::Element* root = ui::DocumentRoot(*this, "MapInit");
    if (!root) {
        return;
    }
    _categoryButtons = ui::FindOnScreen(*root, "CategoryButtons", "MapInit");
    _mymap = ui::FindOnScreen(*root, "QuilloGardenMap", "MapInit");
    _pins = ui::FindOnScreen(*root, "Pins", "MapInit");
    _pinTemplate = ui::ReadTemplate(player(), pinAsset, {kPinButton}, "MapInit");
    // The pins are placed with the map's laid-out size, which the first frames' layout gives.
    Invoke(&MapInit::LazyInit, 0.1f);
}

void MapInit::OnDestroy()
{
    if (ui::Element* buttons = _categoryButtons.get()) {
        for (ui::Element* toggle : buttons->Children()) {
            toggle->UnregisterCallbacks(this);
        }
    }
}

void MapInit::LazyInit()
{
    const DataManager* data = DataManager::Instance();
    if (!data) {
        engine::Log::Error("MapInit: no garden data to build the categories and pins from");
        return;
    }
    ui::Element* buttons = _categoryButtons.get();
    if (!buttons || !_pins || !_mymap) {
        return;
    }
    for (const GardenCategory& category : data->gardenData.categories) {
        auto button = std::make_unique<ToggleButton>(category.name);
        button->SetName(category.name);
        button->RegisterValueChangedCallback(
            [this](ui::ChangeEvent<bool>&) { CategoryToggleButtonChanged(); }, this);
        buttons->Add(std::move(button));
    }
    AddAllPoisToPins();
}

void MapInit::AddAllPoisToPins()
{
    if (!_pinTemplate) {
        return;
    }
    const auto& categories = DataManager::Instance()->gardenData.categories;
    for (const GardenCategory& category : categories) {
        AddPoisOfCategoryToPins(category);
    }
}

void MapInit::AddPoisOfCategoryToPins(const GardenCategory& gc)
{
    const ui::Rect& map = _mymap->layout();
    // Counter-scaled from the start: the map already shows at the controller's scale.
    const MapDirector* director = MapDirector::Instance();
    const float pinScale = director ? 1 / director->currentScale() : 1;
    const ui::Picture marker(_marker);
    std::vector<ui::Element*>& pins = _pinsOfCategory[&gc];
    pins.reserve(pins.size() + gc.pois.size());
    for (const GardenPOI& poi : gc.pois) {
        if (!PinnableOnMap(poi.position)) {
            continue;  // the garden's reader reported it
        }
        const std::unique_ptr<ui::Element> instance = _pinTemplate->Instantiate();
        std::unique_ptr<ui::Element> pin = instance->Q(kPinButton)->RemoveFromParent();
        pin->style().SetBackgroundImage(marker);
        pin->SetName(poi.title);
        pin->SetScale(pinScale);
        pin->style().SetLeft(ui::Length::Px(poi.position.x * map.width - market_offset_x));
        pin->style().SetTop(ui::Length::Px(poi.position.y * map.height - market_offset_y));
        pin->RegisterCallback<ui::ClickEvent>([](ui::ClickEvent& event) {
            if (MapDirector* director = MapDirector::Instance()) {
                director->ClickOnMarker(*event.currentTarget());
            }
        });
        pins.push_back(_pins->Add(std::move(pin)));
    }
}

void MapInit::CategoryToggleButtonChanged()
{
    if (MapDirector* director = MapDirector::Instance()) {
        director->HideDrawer();
    }
    ui::Element* buttons = _categoryButtons.get();
    int chosen = 0;
    for (ui::Element* child : buttons->Children()) {
        if (auto* toggle = dynamic_cast<ToggleButton*>(child); toggle && toggle->value()) {
            ++chosen;
        }
    }
    const DataManager* data = DataManager::Instance();
    for (ui::Element* child : buttons->Children()) {
        auto* toggle = dynamic_cast<ToggleButton*>(child);
        const GardenCategory* category = toggle && data ? data->FindPOICategorye(toggle->label()) : nullptr;
        if (!category) {
            continue;
        }
        const ui::Display display = chosen > 0 && !toggle->value() ? ui::Display::None : ui::Display::Flex;
        if (auto pins = _pinsOfCategory.find(category); pins != _pinsOfCategory.end()) {
            for (ui::Element* pin : pins->second) {
                // Only the pins whose display changes: choosing a second category changes its own.
                ui::InlineStyle& style = pin->style();
                if (!style.IsSet(ui::Property::Display) || style.display() != display) {
                    style.SetDisplay(display);
                }
            }
        }
    }
}

}  // namespace garden
