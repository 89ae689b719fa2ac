#pragma once

#include "platform/engine/component.h"
#include "platform/engine/settings.h"
#include "platform/ui/element.h"

#include <string>
#include <vector>

namespace garden {

struct MapDirectorSettings
{
    float _zoomMultiplier = 0.01f;  // scale change per pixel of change in finger distance
    float _mapMinZoom = 1;          // lowest scale reachable by pinching
    float _mapMaxZoom = 3;          // highest scale reachable by pinching
};
GARDEN_SETTINGS(MapDirectorSettings, _zoomMultiplier, _mapMinZoom, _mapMaxZoom)

// The map screen's controller: pans the map "QuilloGardenMap" with one finger and zooms it with
// two inside the viewport "MapScrollView", keeps the pins at their on-screen size, and centres the
// map on a pin. One per screen: a second one destroys itself when created.
//
// Element pointers are found once at Start and stay valid while the screen's document lives.
class MapDirector : public engine::Component, public MapDirectorSettings
{
public:
    using Settings = MapDirectorSettings;

    static constexpr double _zoomTolerance = 0.0001;

    // The live controller, or null.
    static MapDirector* Instance() { return _instance; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Applies a uniform map scale and counter-scales the pins.
    void SetMapScale(float newScale);
    // The empty-space flags of the map within the viewport (see CommonUtils).
    int CheckForEmptySpaceAroundMap(ui::Vec2& a, ui::Vec2& b) const;
    // One corrective step: grows a map smaller than the viewport, else closes half of each gap.
    void AutoPlaceMapToAvoidEmptySpaceAround();
    // Moves the map so that the target pin's centre lies at half the screen's width and a fifth of
    // its height from the top, above the drawer.
    void CenterMapOnTarget(const ui::Element& target);

    float currentScale() const { return _currentScale; }
    bool touchResponsive() const { return _touchResponsive; }

private:
    void FindElements();
    void RegisterViewportHandlers();
    // Keeps the pointers pressed inside the viewport: touches move the map while any is down.
    void PointerPressed(int pointerId, bool down);
    bool IsInsideViewport(ui::Vec2 panelPoint) const;
    void HandleTouches();
    void Pinch(ui::Vec2 screen0, ui::Vec2 screen1);
    void Pan(ui::Vec2 screen);
    // A touch position (screen pixels, origin bottom-left) flipped and converted to panel pixels.
    ui::Vec2 TouchToPanel(ui::Vec2 screen) const;

    static inline MapDirector* _instance = nullptr;

    ui::Element* _mymap = nullptr;
    ui::Element* _mapScrollView = nullptr;
    ui::Element* _pins = nullptr;
    ui::Element* _mediaViewerControls = nullptr;
    ui::Element* _carouselControlsParent = nullptr;
    ui::Element* _carouselControls = nullptr;
    ui::Element* _thumbCarouselPlaceHolder = nullptr;
    float _startZoomDistance = -1;
    bool _draggingModeEnabled = false;
    float _startScale = 1;
    float _currentScale = 1.1f;
    ui::Vec2 _startMove;
    ui::Vec2 _startPosition;
    bool _touchResponsive = false;
    ui::Element* _root = nullptr;
    ui::Vec3 _pointerStartPosition;
    std::vector<int> _viewportPointers;
};

}  // namespace garden
