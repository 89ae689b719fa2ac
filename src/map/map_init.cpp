#include "map/map_init.h"

#include "data/data_manager.h"
#include "map/map_director.h"
#include "platform/engine/log.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_document.h"
#include "shell/toggle_button.h"

#include <string_view>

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
    ResolveTogglePins();
}

void MapInit::AddAllPoisToPins()
{
    if (!_pinTemplate) {
        return;
    }
    const auto& categories = DataManager::Instance()->gardenData.categories;
    const std::unique_ptr<ui::Element> prototype = MakePinPrototype();
    for (const GardenCategory& category : categories) {
        if (!AddPoisOfCategoryToPins(category, *prototype)) {
            return;
        }
    }
}

// The template's button with what every pin has alike, so that a pin is a copy of it: making each
// from the template cost most of the pins' building.
std::unique_ptr<ui::Element> MapInit::MakePinPrototype() const
{
    const std::unique_ptr<ui::Element> instance = _pinTemplate->Instantiate();
    std::unique_ptr<ui::Element> pin = instance->Q(kPinButton)->RemoveFromParent();
    pin->style().SetBackgroundImage(ui::Picture(_marker));
    // Counter-scaled from the start: the map already shows at the controller's scale.
    const MapDirector* director = MapDirector::Instance();
    pin->SetScale(director ? 1 / director->currentScale() : 1);
    // Declared now, so that each pin puts its own in their places.
    pin->style().SetLeft(ui::Length::Px(0));
    pin->style().SetTop(ui::Length::Px(0));
    return pin;
}

bool MapInit::AddPoisOfCategoryToPins(const GardenCategory& gc, const ui::Element& prototype)
{
    const ui::Rect& map = _mymap->layout();
    std::vector<ui::Element*>& pins = _pinsOfCategory[&gc];
    pins.reserve(pins.size() + gc.pois.size());
    for (const GardenPOI& poi : gc.pois) {
        if (!PinnableOnMap(poi.position)) {
            continue;  // the garden's reader reported it
        }
        std::unique_ptr<ui::Element> pin = prototype.Clone();
        if (!pin) {
            engine::Log::Error("MapInit: the element \"{}\" of {} cannot be copied into pins: it is a {}",
                               kPinButton, _pinTemplate->path(), prototype.typeName());
            return false;
        }
        pin->SetName(poi.title);
        pin->style().SetLeft(ui::Length::Px(poi.position.x * map.width - market_offset_x));
        pin->style().SetTop(ui::Length::Px(poi.position.y * map.height - market_offset_y));
        pin->RegisterCallback<ui::ClickEvent>([](ui::ClickEvent& event) {
            if (MapDirector* director = MapDirector::Instance()) {
                director->ClickOnMarker(*event.currentTarget());
            }
        });
        pins.push_back(_pins->Add(std::move(pin)));
    }
    return true;
}

// A filter run sets, for each toggle in child order, the pins of every point of its category by
// title; so a pin ends with the display of the last toggle whose category has a point of its title
// (a title in two categories, possible in data made in code, shows as the later one's). Each toggle
// gets those pins once, after all are built, and a run walks only the lists whose display changes.
void MapInit::ResolveTogglePins()
{
    const DataManager* data = DataManager::Instance();
    const ui::Element* buttons = _categoryButtons.get();
    std::unordered_map<std::string_view, size_t> lastToggle;  // by title
    _togglePins.assign(buttons->childCount(), {});
    size_t index = 0;
    for (ui::Element* child : buttons->Children()) {
        auto* toggle = dynamic_cast<ToggleButton*>(child);
        if (const GardenCategory* category = toggle ? data->FindPOICategorye(toggle->label()) : nullptr) {
            for (const GardenPOI& poi : category->pois) {
                lastToggle[poi.title] = index;
            }
        }
        ++index;
    }
    for (const GardenCategory& category : data->gardenData.categories) {
        auto pins = _pinsOfCategory.find(&category);
        if (pins == _pinsOfCategory.end()) {
            continue;
        }
        for (ui::Element* pin : pins->second) {
            if (auto last = lastToggle.find(pin->name()); last != lastToggle.end()) {
                _togglePins[last->second].pins.push_back(pin);
            }
        }
    }
    _pinsOfCategory = {};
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
    size_t index = 0;
    for (ui::Element* child : buttons->Children()) {
        auto* toggle = dynamic_cast<ToggleButton*>(child);
        if (toggle && index < _togglePins.size()) {
            TogglePins& set = _togglePins[index];
            const ui::Display display =
                chosen > 0 && !toggle->value() ? ui::Display::None : ui::Display::Flex;
            // Only the filter sets a pin's display: pins whose toggle keeps its display keep theirs.
            if (set.display != display) {
                set.display = display;
                for (ui::Element* pin : set.pins) {
                    pin->style().SetDisplay(display);
                }
            }
        }
        ++index;
    }
}

}  // namespace garden
