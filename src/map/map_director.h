#pragma once

#include "data/garden_records.h"
#include "map/drawer_manipulator.h"
#include "platform/engine/component.h"
#include "platform/engine/settings.h"
#include "platform/ui/document.h"
#include "platform/ui/element.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_element.h"

#include <memory>
#include <string>
#include <vector>

namespace garden {

struct MapDirectorSettings
{
    float _zoomMultiplier = 0.01f;  // scale change per panel pixel of change in finger distance
    float _mapMinZoom = 1;          // lowest scale reachable by pinching
    float _mapMaxZoom = 3;          // highest scale reachable by pinching
    std::string mediaThumbAsset = "ui/map/photo_thumb.uxml";  // drawer thumbnail, with "photohere"
    std::string _markerSelected = "ui/map/pin_selected";      // picture of the selected pin
    std::string _marker = "ui/map/pin";                       // of the others; MapInit's must match
};
GARDEN_SETTINGS(MapDirectorSettings, _zoomMultiplier, _mapMinZoom, _mapMaxZoom, mediaThumbAsset,
                _markerSelected, _marker)

// The map screen's controller: pans the map "QuilloGardenMap" with one finger and zooms it with
// two inside the viewport "MapScrollView", keeps the pins at their on-screen size, and centres the
// map on a pin. It selects pins (centre, highlight, drawer), fills and opens the POI drawer, and
// opens the photo viewer from the drawer's thumbnails, marking the thumbnail of the photo on show.
// One per screen: a second one destroys itself when created. MediaViewer must exist when it
// starts.
//
// Element pointers are found once at Start and stay valid while the screen's document lives.
class MapDirector : public engine::Component, public MapDirectorSettings
{
public:
    using Settings = MapDirectorSettings;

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

    // ---- The POI drawer ----
    // Fills the drawer with the point of interest titled `poiName` (texts and thumbnails) and opens
    // it. An unknown title is an error line and leaves the drawer as it was.
    void InitAndShowDrawer(const std::string& poiName);
    void HideDrawer();
    // Moves the viewer's strip to photo `index`.
    void SnapToPhoto(int index);
    // Null before Start. Valid while this component lives.
    DrawerManipulator* drawerManipulator() const { return _drawerManipulator.get(); }

    // ---- Pins ----
    // Selects the pin of the point of interest titled `name`: shows it if the filter hid it,
    // closes the photo viewer, and 0.1 s later centres the map on it, opens the drawer and
    // highlights it. A name without a pin is ignored.
    void ClickOnMarker(const std::string& name);
    // The same for a pin in hand (a tapped one): no search through the pins by name.
    void ClickOnMarker(ui::Element& marker);
    // The deferred second half of ClickOnMarker.
    void ClickOnMarker2();
    // The first pin named `name` (exact), or null.
    ui::Element* FindMarker(const std::string& name) const;
    // Every pin gets the unselected picture.
    void ClearVisualOfSelectedMarker();
    // Every pin gets the unselected picture, then `vs` the selected one.
    void UpdateVisualMarkerAsSelected(ui::Element& vs);
    // Turns every category toggle off, notifying its listeners.
    void SettOffGardenCategoriesToogleButtons();
    // The pin of the last ClickOnMarker; null when its name had no pin.
    ui::Element* selectedMarker() const { return _selectedMarker.get(); }

private:
    void FindElements();
    void RegisterViewportHandlers();
    // Keeps the pointers pressed inside the viewport: touches move the map while any is down.
    void PointerPressed(int pointerId, bool down);
    void HandleTouches();
    // The per-frame corrective step while no finger is down.
    void SettleMap();
    // How much of the viewport's bottom the open drawer covers; 0 when it is closed.
    float DrawerCoverHeight() const;
    // How deep a gap above the map may stay: the top bar and category row, and a pin's height.
    float TopCoverHeight() const;
    void CloseGaps(int flags, ui::Vec2 topleft, ui::Vec2 bottomRight);
    void Pinch(ui::Vec2 screen0, ui::Vec2 screen1);
    void Pan(ui::Vec2 screen);
    // A touch position (screen pixels, origin bottom-left) flipped and converted to panel pixels.
    ui::Vec2 TouchToPanel(ui::Vec2 screen) const;

    void WireDrawerAndViewer();
    void RegisterBackActions();
    // A release near its press is a tap on the map: it drops the selection and closes the drawer.
    void ClearSelectionOnTap(ui::Vec3 releasePosition);
    static void SetDrawerText(ui::TextElement* element, const std::string& text);
    void PrefetchViewerPhotos();
    std::unique_ptr<ui::Element> MakeThumbnail(const std::string& photo);
    // Starts decoding the thumbnails of the point titled `poiName`, so that the drawer opening on
    // it does not wait for them.
    void PrefetchThumbnails(const std::string& poiName) const;
    void ClearPhotoThumbsBorder();
    void ShowMediaViewerWithPhoto(const std::string& name);
    void Instance_MediaChanged(int index);
    // Keeps thumbnail `index` in view: the strip scrolls by the photo's share of its range.
    void ScrollThumbnailIntoView(const ui::Element& thumb, int index);
    void HideMediaViewer();
    // "CarouselControls" back where it was at start.
    void RestoreCarouselControls();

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
    ui::ElementRef _viewportHandlers;  // where the viewport's handlers are registered
    std::unique_ptr<DrawerManipulator> _drawerManipulator;
    std::shared_ptr<const ui::DocumentTemplate> _thumbTemplate;  // read from mediaThumbAsset
    int _carouselControlsIndex = 0;                              // its place in its parent at start
    ui::Element* _drawerThumbPhotos = nullptr;
    GardenPOI _gp;                 // a copy: the drawer keeps its content whatever happens to the data
    bool _prefetchPhotos = false;  // the viewer's photos of _gp are to be prefetched next frame
    ui::ElementRef _selectedMarker;
    // The first this many pins show the unselected picture, but for those given the selected one
    // since (kept here).
    int _unselectedPins = 0;
    std::vector<ui::ElementRef> _selectedPictures;
    // More of the screen's own elements, found with the others at Start.
    ui::Element* _categoryButtons = nullptr;
    ui::Element* _closeButton = nullptr;  // in "MediaViewerControls"
    ui::Element* _drawerPanel = nullptr;
    ui::TextElement* _title = nullptr;  // the drawer's texts
    ui::TextElement* _subtitle = nullptr;
    ui::TextElement* _shortDescription = nullptr;
    ui::TextElement* _longDescription = nullptr;
    ui::ScrollView* _photosScrollView = nullptr;
    ui::ScrollView* _drawerScrollView = nullptr;  // the drawer's texts, when longer than it
};

}  // namespace garden
