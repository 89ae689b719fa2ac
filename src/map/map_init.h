#pragma once

#include "data/garden_records.h"
#include "platform/engine/component.h"
#include "platform/engine/settings.h"
#include "platform/ui/document.h"
#include "platform/ui/element.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace garden {

struct MapInitSettings
{
    std::string pinAsset = "ui/map/pin.uxml";  // the pin template, with its button "MyPIn11"
    std::string _marker = "ui/map/pin";        // picture of an unselected pin; MapDirector's must match
};
GARDEN_SETTINGS(MapInitSettings, pinAsset, _marker)

// Builds the map screen's category toggles and pins 0.1 s after it starts, once the map has its
// laid-out size: one toggle button per garden category in "CategoryButtons", one pin per point
// of interest in "Pins", placed so that the pin's tip lies on the point at the map's unzoomed
// size. A change of any toggle closes the drawer and filters the pins: with no category chosen
// every pin shows, otherwise only the pins of the chosen categories.
//
// Pins are never removed or moved afterwards. Needs DataManager's data when LazyInit runs and
// MapDirector for the pins' clicks. Main thread only.
class MapInit : public engine::Component, public MapInitSettings
{
public:
    using Settings = MapInitSettings;

    // From a pin's left and top edges to its tip, which marks the location.
    static constexpr int market_offset_x = 47;
    static constexpr int market_offset_y = 135;

    void Start() override;
    void OnDestroy() override;

private:
    void LazyInit();
    void AddAllPoisToPins();
    std::unique_ptr<ui::Element> MakePinPrototype() const;
    // False when the prototype cannot be copied (reported): no more pins are made.
    bool AddPoisOfCategoryToPins(const GardenCategory& gc, const ui::Element& prototype);
    void ResolveTogglePins();
    void CategoryToggleButtonChanged();

    ui::ElementRef _categoryButtons;  // may go before this component: its toggles call back here
    std::shared_ptr<const ui::DocumentTemplate> _pinTemplate;  // read from pinAsset
    ui::Element* _pins = nullptr;
    ui::Element* _mymap = nullptr;
    // The pins of each category's points while they are built, until ResolveTogglePins hands them
    // out to the toggles.
    std::unordered_map<const GardenCategory*, std::vector<ui::Element*>> _pinsOfCategory;
    // The pins each toggle sets (by child number of "CategoryButtons") and the display it gave them
    // last, none before the first filter run. Pins are never removed or renamed once built.
    struct TogglePins
    {
        std::vector<ui::Element*> pins;
        std::optional<ui::Display> display;
    };
    std::vector<TogglePins> _togglePins;
};

}  // namespace garden
