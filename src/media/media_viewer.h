#pragma once

#include "media/carousel_manipulator.h"
#include "platform/engine/component.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/event.h"
#include "platform/engine/settings.h"
#include "platform/ui/document.h"
#include "platform/ui/element.h"

#include <memory>
#include <string>
#include <vector>

namespace garden {

struct MediaViewerSettings
{
    float _zoomMultiplier = 0.01f;  // scale change per panel pixel of change in finger distance
    float _minZoom = 0.9f;          // lowest scale reachable by pinching
    float _maxZoom = 3;             // highest scale reachable by pinching
    std::string photoThumbAsset = "ui/media/photo_page.uxml";  // the page template, under the assets
};
GARDEN_SETTINGS(MediaViewerSettings, _zoomMultiplier, _minZoom, _maxZoom, photoThumbAsset)

// The current one-finger gesture of the viewer.
enum class ScrollDirection
{
    HORIZONTAL = 0,  // a swipe handed to the carousel
    VERTICAL = 1,    // a dismiss swipe
    BOTH = 2,        // a pan of a zoomed photo
    UNKNONW = 3      // not decided yet
};

// The map screen's full-screen photo viewer. The photos of one point of interest are pages of
// the strip "CarouselPanel", driven by a CarouselManipulator; "MediaViewerControls" is displayed
// while the viewer is shown and fades during a dismiss swipe. Each frame it reads the touches:
// two fingers pinch-zoom the photo on show about their centre, one finger pans a zoomed photo,
// hands a horizontal swipe to the strip or drags the photo away vertically (WantsToHide past
// half the screen); with no finger the photo settles back over its page.
//
// One per screen: a second one destroys itself when created. Its elements are found in the UI
// document of its object once, when it is created ("CarouselPanel" inside "MediaViewerControls");
// pages may be removed by others at any time (the viewer then has no photo to act on). Main
// thread only.
class MediaViewer : public engine::Component, public MediaViewerSettings
{
public:
    using Settings = MediaViewerSettings;

    static constexpr float kPageWidth = 1080;

    // The live viewer, or null.
    static MediaViewer* Instance() { return _instance; }

    engine::Event<int> MediaChanged;  // the photo on show changed (after the viewer follows it)
    engine::Event<> WantsToHide;      // the visitor swiped the photo away
    engine::Event<> DidHide;
    engine::Event<> DidShow;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Enables the viewer (touches count from the next frame on), displays the controls, raises DidShow.
    void Show();
    // Disables the viewer, hides the controls, raises DidHide.
    void Hide();
    // Appends one page per photo name to the strip; a page shows the photo's image resource.
    void LoadMedia(const std::vector<std::string>& files);
    void SnapToChild(int index);
    bool IsCarouselEmpty() const;
    void ClearMedia();

    // The strip of pages and its manipulator, or null before the first enabling.
    ui::Element* carouselPanel() const { return _carouselPanel.get(); }
    CarouselManipulator* carouselManipulator() const { return _carouselManipulator.get(); }
    ScrollDirection scrollDirection() const { return _scrollDirection; }
    float currentScale() const { return _currentScale; }
    bool isShown() const { return _enabled; }

private:
    void FindElements();
    void AttachManipulator();
    void PresentedMediaChanged(int index);
    void SetMediaItemScale(float newScale);
    void AutoPlaceMediaItemToAvoidEmptySpaceAround();
    void Pinch(ui::Vec2 screen0, ui::Vec2 screen1);
    void Drag(ui::Vec2 screen);
    void Settle();
    void EndGesture();
    void DecideGesture(ui::Vec2 delta);
    void DragVertically(float dy);
    void HandToCarousel();
    void SetControlsOpacity(float opacity);
    // A touch position (screen pixels, origin bottom-left) in panel pixels.
    ui::Vec2 TouchToPanel(ui::Vec2 screen) const;
    // The screen's height in panel pixels.
    float ScreenHeightOnPanel() const;
    const ui::DocumentTemplate* PageTemplate();

    static inline MediaViewer* _instance = nullptr;

    ui::ElementRef _item;           // the zoomable content of the page on show
    ui::ElementRef _itemContainer;  // the page on show
    float _startZoomDistance = -1;  // screen pixels; -1: no pinch in progress
    bool _draggingModeEnabled = false;
    float _startScale = 1;
    float _currentScale = 1;
    ui::Vec2 _startMove;      // panel pixels
    ui::Vec2 _startPosition;  // the item's translation when the anchor was taken
    std::unique_ptr<CarouselManipulator> _carouselManipulator;
    ui::ElementRef _root;
    ui::ElementRef _carouselPanel;
    ui::ElementRef _mediaViewerControls;
    ScrollDirection _scrollDirection = ScrollDirection::UNKNONW;
    bool _enabled = false;
    std::shared_ptr<const ui::DocumentTemplate> _pageTemplate;
};

// Registers the media subsystem's components with a player's registry: "MediaViewer".
void RegisterMediaComponents(engine::ComponentRegistry& registry);

}  // namespace garden
