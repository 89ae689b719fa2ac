#include "map/map_director.h"

#include "data/data_manager.h"
#include "map/geometry/common_utils.h"
#include "media/media_viewer.h"
#include "platform/devices/touch_input.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/ui/panel.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_element.h"
#include "platform/ui/ui_document.h"
#include "shell/toggle_button.h"

#include <algorithm>
#include <cmath>

namespace garden {
namespace {

constexpr const char* kThumbPicture = "photohere";
constexpr const char* kThumbSelected = "photo-thumb-sel";
constexpr float kTapTolerance = 10;  // panel pixels between press and release, on either axis

}  // namespace

void MapDirector::Awake()
{
    if (!engine::ClaimSingleton(_instance, this)) {
        Destroy();
        return;
    }
}

void MapDirector::OnDestroy()
{
    engine::ReleaseSingleton(_instance, this);
    if (ui::Element* viewport = _viewportHandlers.get()) {
        viewport->UnregisterCallbacks(this);
    }
    if (MediaViewer* viewer = MediaViewer::Instance()) {
        viewer->MediaChanged.RemoveAll(this);
        viewer->WantsToHide.RemoveAll(this);
    }
}

void MapDirector::Start()
{
    FindElements();
    RegisterViewportHandlers();
    WireDrawerAndViewer();
    // The map shows at the scale the controller holds from the first frame on.
    if (_mymap) {
        SetMapScale(_currentScale);
    }
}

// Once, before the pins exist: a pin is named by its point's title, which may be any of these.
void MapDirector::FindElements()
{
    _root = ui::DocumentRoot(*this, "MapDirector");
    if (!_root) {
        return;
    }
    constexpr const char* me = "MapDirector";
    _mapScrollView = ui::FindOnScreen(*_root, "MapScrollView", me);
    _mymap = _mapScrollView ? ui::FindOnScreen(*_mapScrollView, "QuilloGardenMap", me) : nullptr;
    _pins = _mymap ? ui::FindOnScreen(*_mymap, "Pins", me) : nullptr;
    _categoryButtons = ui::FindOnScreen(*_root, "CategoryButtons", me);
    _mediaViewerControls = ui::FindOnScreen(*_root, "MediaViewerControls", me);
    if (_mediaViewerControls) {
        _thumbCarouselPlaceHolder = ui::FindOnScreen(*_mediaViewerControls, "thumbCarouselPlaceHolder", me);
        _closeButton = ui::FindOnScreen(*_mediaViewerControls, "CloseButton", me);
    }
    _drawerPanel = ui::FindOnScreen(*_root, "DrawerPanel", me);
    if (ui::Element* drawer = _drawerPanel) {
        _drawerScrollView = ui::FindOnScreen<ui::ScrollView>(*drawer, "DrawerScrollView", me);
        _title = ui::FindOnScreen<ui::TextElement>(*drawer, "Title", me);
        _subtitle = ui::FindOnScreen<ui::TextElement>(*drawer, "Subtitle", me);
        _shortDescription = ui::FindOnScreen<ui::TextElement>(*drawer, "ShortDescription", me);
        _longDescription = ui::FindOnScreen<ui::TextElement>(*drawer, "LongDescription", me);
        _carouselControls = ui::FindOnScreen(*drawer, "CarouselControls", me);
        _photosScrollView = ui::FindOnScreen<ui::ScrollView>(*drawer, "PhotosScrollView", me);
        _drawerThumbPhotos = ui::FindOnScreen(*drawer, "Photos", me);
    }
    _carouselControlsParent = _carouselControls ? _carouselControls->parent() : nullptr;
}

void MapDirector::RegisterViewportHandlers()
{
    if (!_mapScrollView) {
        return;
    }
    _viewportHandlers = _mapScrollView;
    _mapScrollView->RegisterCallback<ui::PointerDownEvent>(
        [this](ui::PointerDownEvent& e) {
            _pointerStartPosition = e.position();
            PointerPressed(e.pointerId(), true);
        },
        ui::Listen::BubbleUp, this);
    // Leaving the viewport ends its touch; crossing a pin or the map inside it does not.
    _mapScrollView->RegisterCallback<ui::PointerLeaveEvent>(
        [this](ui::PointerLeaveEvent& e) { PointerPressed(e.pointerId(), false); }, ui::Listen::BubbleUp,
        this);
    _mapScrollView->RegisterCallback<ui::PointerUpEvent>(
        [this](ui::PointerUpEvent& e) {
            ClearSelectionOnTap(e.position());
            PointerPressed(e.pointerId(), false);
        },
        ui::Listen::BubbleUp, this);
}

void MapDirector::PointerPressed(int pointerId, bool down)
{
    std::erase(_viewportPointers, pointerId);
    if (down) {
        _viewportPointers.push_back(pointerId);
    }
    // One finger of a pinch lifting leaves the other panning from its anchor.
    _touchResponsive = !_viewportPointers.empty();
}

void MapDirector::Update()
{
    if (_prefetchPhotos) {
        PrefetchViewerPhotos();
    }
    // Nothing to move before the screen's first layout has given the map and viewport a size.
    if (!_mymap || !_mapScrollView || _mymap->layout().width <= 0 || _mapScrollView->layout().width <= 0) {
        return;
    }
    HandleTouches();
    auto* touches = player().Find<devices::TouchInput>();
    // While no finger is down the map settles back over the whole viewport.
    if (!touches || touches->touchCount() == 0) {
        SettleMap();
    }
}

void MapDirector::HandleTouches()
{
    if (!_touchResponsive) {
        _draggingModeEnabled = false;
        _startZoomDistance = -1;
        return;
    }
    auto* touches = player().Find<devices::TouchInput>();
    if (!touches) {
        return;
    }
    if (touches->touchCount() == 2) {
        const devices::Touch t0 = touches->GetTouch(0);
        const devices::Touch t1 = touches->GetTouch(1);
        Pinch({t0.x, t0.y}, {t1.x, t1.y});
    } else if (touches->touchCount() == 1) {
        const devices::Touch t0 = touches->GetTouch(0);
        Pan({t0.x, t0.y});
    }
}

void MapDirector::Pinch(ui::Vec2 screen0, ui::Vec2 screen1)
{
    // In panel pixels, so that a pinch zooms alike on a phone and in a window of any size.
    const ui::Vec2 p0 = TouchToPanel(screen0);
    const ui::Vec2 p1 = TouchToPanel(screen1);
    const float d = (p0 - p1).Length();
    if (CommonUtils::PinchInProgress(_startZoomDistance)) {
        SetMapScale(CommonUtils::PinchScale(_startScale, _startZoomDistance, d, _zoomMultiplier, _mapMinZoom,
                                            _mapMaxZoom));
        return;
    }
    // First frame of the pinch: zoom about the point between the fingers from the next frame on.
    _startZoomDistance = d;
    _startScale = _currentScale;
    CommonUtils::ZoomAbout(*_mymap, *_mapScrollView, (p0 + p1) * 0.5f);
}

void MapDirector::Pan(ui::Vec2 screen)
{
    const ui::Vec2 p = TouchToPanel(screen);
    if (_draggingModeEnabled) {
        _mymap->SetTranslate(
            {p.x - _startMove.x + _startPosition.x, p.y - _startMove.y + _startPosition.y, 0});
        return;
    }
    _startMove = p;
    _startPosition = _mymap->translate().xy();
    _draggingModeEnabled = true;
}

ui::Vec2 MapDirector::TouchToPanel(ui::Vec2 screen) const
{
    return CommonUtils::TouchToPanel(*_mapScrollView->panel(), static_cast<float>(player().screenHeight()),
                                     screen);
}

void MapDirector::SetMapScale(float newScale)
{
    _currentScale = newScale;
    _mymap->SetScale(newScale);
    if (_pins) {
        for (ui::Element* pin : _pins->Children()) {
            pin->SetScale(1 / _currentScale);
        }
    }
}

int MapDirector::CheckForEmptySpaceAroundMap(ui::Vec2& a, ui::Vec2& b) const
{
    return CommonUtils::CheckForEmptySpaceAroundMediaItem(*_mymap, *_mapScrollView, a, b);
}

void MapDirector::AutoPlaceMapToAvoidEmptySpaceAround()
{
    ui::Vec2 topleft, bottomRight;
    const int flags = CheckForEmptySpaceAroundMap(topleft, bottomRight);
    CloseGaps(flags, topleft, bottomRight);
}

void MapDirector::SettleMap()
{
    ui::Vec2 topleft, bottomRight;
    int flags = CheckForEmptySpaceAroundMap(topleft, bottomRight);
    // Only the part of a bottom gap above the open drawer needs closing: a pin near the map's
    // lower edge then stays above the drawer instead of being pulled behind it.
    bottomRight.y -= DrawerCoverHeight();
    if (bottomRight.y <= 0) {
        flags &= ~kEmptyBottom;
    }
    // Likewise a top gap as deep as the top bar and category row and a pin more may stay, so that
    // a pin at the map's upper edge can be brought out from under them and tapped.
    topleft.y -= TopCoverHeight();
    if (topleft.y <= 0) {
        flags &= ~kEmptyTop;
    }
    CloseGaps(flags, topleft, bottomRight);
}

float MapDirector::TopCoverHeight() const
{
    if (!_categoryButtons || !_pins || _pins->childCount() == 0) {
        return 0;
    }
    const ui::Element& row = *_categoryButtons;
    const float rowBottom = row.ChangeCoordinatesTo(*_mapScrollView, ui::Vec2{0, row.layout().height}).y;
    // Pins are counter-scaled: on the panel each is as high as its layout.
    return std::max(0.0f, rowBottom) + _pins->ChildAt(0)->layout().height;
}

float MapDirector::DrawerCoverHeight() const
{
    ui::Element* drawer = _drawerManipulator ? _drawerManipulator->target() : nullptr;
    if (!drawer || !_drawerManipulator->DrawerVisible()) {
        return 0;
    }
    const float drawerTop = drawer->ChangeCoordinatesTo(*_mapScrollView, ui::Vec2{0, 0}).y;
    return std::max(0.0f, _mapScrollView->layout().height - drawerTop);
}

void MapDirector::CloseGaps(int flags, ui::Vec2 topleft, ui::Vec2 bottomRight)
{
    if (CommonUtils::LeavesOppositeGaps(flags)) {
        SetMapScale(_currentScale + CommonUtils::GrowthStep);
        return;
    }
    // Half of each gap a frame: the map glides back.
    CommonUtils::CloseGaps(*_mymap, flags, topleft, bottomRight, 0.5f);
}

void MapDirector::CenterMapOnTarget(const ui::Element& target)
{
    const ui::Vec2 reference{player().screenWidth() * 0.5f, player().screenHeight() / 5.0f};
    const ui::Vec2 r = _mapScrollView->panel()->ScreenTopLeftToPanel(reference);
    const ui::Vec2 cd = _mapScrollView->ChangeCoordinatesTo(*_mymap, r);
    const ui::Rect& pin = target.layout();
    const ui::Vec3 t = _mymap->translate();
    _mymap->SetTranslate({t.x - (pin.x + pin.width * 0.5f - cd.x) * _currentScale,
                          t.y - (pin.y + pin.height * 0.5f - cd.y) * _currentScale, t.z});
}

// ---- The POI drawer and the photo viewer ----

void MapDirector::WireDrawerAndViewer()
{
    if (!_root) {
        return;
    }
    if (_closeButton) {
        // Handlers on elements reach the controller through Instance, so that a controller gone
        // before its document is never called.
        _closeButton->RegisterCallback<ui::ClickEvent>([](ui::ClickEvent&) {
            if (MapDirector* director = Instance()) {
                director->HideMediaViewer();
            }
        });
    }
    if (_drawerPanel) {
        _drawerManipulator = std::make_unique<DrawerManipulator>(*_drawerPanel);
        _drawerManipulator->DrawerVisibleChanged.Add(
            [this](bool visible) {
                if (!visible) {
                    ClearVisualOfSelectedMarker();
                }
            },
            this);
    }
    if (MediaViewer* viewer = MediaViewer::Instance()) {
        viewer->MediaChanged.Add(this, &MapDirector::Instance_MediaChanged);
        viewer->WantsToHide.Add(this, &MapDirector::HideMediaViewer);
    } else {
        engine::Log::Error("MapDirector: no MediaViewer on the screen; thumbnails open nothing");
    }
    if (_carouselControls && _carouselControlsParent) {
        _carouselControlsIndex = _carouselControlsParent->IndexOf(_carouselControls);
    }
    RegisterBackActions();
    _thumbTemplate = ui::ReadTemplate(player(), mediaThumbAsset, {kThumbPicture}, "MapDirector");
    // After the first layout passes: closing uses the drawer's layout height of that moment.
    Invoke(&MapDirector::HideDrawer, 0.1f);
}

// The back gesture closes the photo viewer the way the map does, else the open drawer. Overlays
// drawn above them (cards, panels of other screens) register their own and come first.
void MapDirector::RegisterBackActions()
{
    auto* panel = player().Find<ui::Panel>();
    if (!panel) {
        return;
    }
    if (_mediaViewerControls) {
        panel->SetBackAction(*_mediaViewerControls, [] {
            MapDirector* director = Instance();
            MediaViewer* viewer = MediaViewer::Instance();
            if (!director || !viewer || !viewer->isShown()) {
                return false;
            }
            director->HideMediaViewer();
            return true;
        });
    }
    if (_drawerPanel) {
        panel->SetBackAction(*_drawerPanel, [] {
            MapDirector* director = Instance();
            if (!director || !director->_drawerManipulator ||
                !director->_drawerManipulator->DrawerVisible()) {
                return false;
            }
            director->HideDrawer();
            return true;
        });
    }
}

void MapDirector::InitAndShowDrawer(const std::string& poiName)
{
    const DataManager* data = DataManager::Instance();
    const GardenPOI* poi = data ? data->GardenPOIs().Find(poiName) : nullptr;
    if (!poi) {
        engine::Log::Error("MapDirector: no point of interest titled \"{}\" for the drawer", poiName);
        return;
    }
    _gp = *poi;
    SetDrawerText(_title, _gp.title);
    SetDrawerText(_subtitle, _gp.subtitle);
    SetDrawerText(_shortDescription, _gp.shortdescription);
    SetDrawerText(_longDescription, _gp.longdescription);
    if (_drawerThumbPhotos) {
        _drawerThumbPhotos->Clear();
        if (_thumbTemplate) {
            for (const std::string& photo : _gp.photos) {
                _drawerThumbPhotos->Add(MakeThumbnail(photo));
            }
        }
    }
    _prefetchPhotos = true;
    if (_photosScrollView) {
        _photosScrollView->horizontalScroller().SetValue(0);
    }
    // A new point is read from its title on.
    if (_drawerScrollView) {
        _drawerScrollView->verticalScroller().SetValue(0);
    }
    if (_drawerManipulator) {
        _drawerManipulator->SetDrawerVisible(true);
    }
}

void MapDirector::PrefetchThumbnails(const std::string& poiName) const
{
    const DataManager* data = DataManager::Instance();
    const GardenPOI* poi = data ? data->GardenPOIs().Find(poiName) : nullptr;
    ui::Panel* panel = _drawerThumbPhotos ? _drawerThumbPhotos->panel() : nullptr;
    if (!poi || !panel) {
        return;
    }
    for (const std::string& photo : poi->photos) {
        panel->PrefetchPicture(ThumbnailResource(photo));
    }
}

// The viewer opens from the drawer only, so its photos decode while the visitor reads: from the
// frame after the drawer opened, whose layout waits for the thumbnails, so the photos' decodes
// never hold those up.
void MapDirector::PrefetchViewerPhotos()
{
    _prefetchPhotos = false;
    ui::Panel* panel = _root ? _root->panel() : nullptr;
    if (!panel) {
        return;
    }
    for (const std::string& photo : _gp.photos) {
        if (const std::string resource = PhotoResource(photo); !resource.empty()) {
            panel->PrefetchPicture(resource);
        }
    }
}

void MapDirector::SetDrawerText(ui::TextElement* element, const std::string& text)
{
    if (element) {
        element->SetText(text);
    }
}

// A thumbnail opens the viewer on its photo when the press that it took is released on it.
std::unique_ptr<ui::Element> MapDirector::MakeThumbnail(const std::string& photo)
{
    std::unique_ptr<ui::Element> thumb = _thumbTemplate->Instantiate();
    thumb->Q(kThumbPicture)->style().SetBackgroundImage(ui::Picture(ThumbnailResource(photo)));
    thumb->RegisterCallback<ui::PointerDownEvent>(
        [](ui::PointerDownEvent& e) { e.currentTarget()->CapturePointer(e.pointerId()); });
    thumb->RegisterCallback<ui::PointerUpEvent>([photo](ui::PointerUpEvent& e) {
        ui::Element* self = e.currentTarget();
        if (!self->HasPointerCapture(e.pointerId())) {
            return;
        }
        self->ReleasePointer(e.pointerId());
        if (MapDirector* director = Instance()) {
            director->ShowMediaViewerWithPhoto(photo);
        }
    });
    return thumb;
}

void MapDirector::HideDrawer()
{
    if (_drawerManipulator) {
        _drawerManipulator->SetDrawerVisible(false);
    }
}

void MapDirector::ClearPhotoThumbsBorder()
{
    if (!_drawerThumbPhotos) {
        return;
    }
    for (ui::Element* thumb : _drawerThumbPhotos->Children()) {
        if (ui::Element* picture = thumb->Q(kThumbPicture)) {
            picture->RemoveClass(kThumbSelected);
        }
    }
}

void MapDirector::ShowMediaViewerWithPhoto(const std::string& name)
{
    engine::Log::Info("let's show photo {}", name);
    const auto found = std::find(_gp.photos.begin(), _gp.photos.end(), name);
    const int index = found == _gp.photos.end() ? -1 : static_cast<int>(found - _gp.photos.begin());
    engine::Log::Info("photo pressed: {}, index: {}", name, index);
    MediaViewer* viewer = MediaViewer::Instance();
    if (!viewer) {
        return;
    }
    viewer->Show();
    if (viewer->IsCarouselEmpty()) {
        viewer->LoadMedia(_gp.photos);
    }
    Invoke(&MapDirector::SnapToPhoto, 0.01f, index);
    if (_carouselControls && _thumbCarouselPlaceHolder &&
        _carouselControls->parent() != _thumbCarouselPlaceHolder) {
        _thumbCarouselPlaceHolder->Add(_carouselControls->RemoveFromParent());
    }
}

void MapDirector::SnapToPhoto(int index)
{
    engine::Log::Info("SnapToPhoto {}", index);
    MediaViewer* viewer = MediaViewer::Instance();
    if (CarouselManipulator* carousel = viewer ? viewer->carouselManipulator() : nullptr) {
        carousel->SnapToChild(index);
    }
}

void MapDirector::Instance_MediaChanged(int index)
{
    ClearPhotoThumbsBorder();
    ui::Element* thumb = _drawerThumbPhotos ? _drawerThumbPhotos->ChildAt(index) : nullptr;
    if (!thumb) {
        return;
    }
    if (ui::Element* picture = thumb->Q(kThumbPicture)) {
        picture->AddClass(kThumbSelected);
    }
    ScrollThumbnailIntoView(*thumb, index);
}

// The strip's visible window is its scroll view's viewport: the row itself moves with the scroll,
// so only the viewport tells whether a thumbnail is cut off.
void MapDirector::ScrollThumbnailIntoView(const ui::Element& thumb, int index)
{
    ui::ScrollView* strip = _photosScrollView;
    if (!strip) {
        return;
    }
    const ui::Element& window = strip->contentViewport();
    const float l = thumb.ChangeCoordinatesTo(window, ui::Vec2{0, 0}).x;
    const float r = thumb.ChangeCoordinatesTo(window, ui::Vec2{thumb.layout().width, 0}).x;
    const int count = static_cast<int>(_gp.photos.size());
    // A single photo has nowhere to scroll to; the strip stays at its start.
    if ((l < 0 || r > window.layout().width) && count > 1) {
        ui::Scroller& scroller = strip->horizontalScroller();
        scroller.SetValue(static_cast<float>(index) / static_cast<float>(count - 1) * scroller.highValue());
    }
}

void MapDirector::HideMediaViewer()
{
    if (MediaViewer* viewer = MediaViewer::Instance()) {
        viewer->Hide();
        viewer->ClearMedia();
    }
    RestoreCarouselControls();
    ClearPhotoThumbsBorder();
}

void MapDirector::RestoreCarouselControls()
{
    if (!_carouselControls || !_carouselControlsParent ||
        _carouselControls->parent() == _carouselControlsParent) {
        return;
    }
    _carouselControlsParent->Insert(_carouselControlsIndex, _carouselControls->RemoveFromParent());
}

// ---- Pins ----

void MapDirector::ClearSelectionOnTap(ui::Vec3 releasePosition)
{
    if (std::abs(releasePosition.x - _pointerStartPosition.x) < kTapTolerance &&
        std::abs(releasePosition.y - _pointerStartPosition.y) < kTapTolerance) {
        ClearVisualOfSelectedMarker();
        HideDrawer();
    }
}

void MapDirector::ClickOnMarker(const std::string& name)
{
    if (ui::Element* marker = FindMarker(name)) {
        ClickOnMarker(*marker);
    } else {
        _selectedMarker = nullptr;
    }
}

void MapDirector::ClickOnMarker(ui::Element& marker)
{
    _selectedMarker = &marker;
    if (marker.style().IsSet(ui::Property::Display) && marker.style().display() == ui::Display::None) {
        SettOffGardenCategoriesToogleButtons();
    }
    if (MediaViewer* viewer = MediaViewer::Instance(); viewer && viewer->enabled()) {
        HideMediaViewer();
    }
    PrefetchThumbnails(marker.name());
    Invoke(&MapDirector::ClickOnMarker2, 0.1f);
}

void MapDirector::ClickOnMarker2()
{
    MapDirector* director = Instance();
    ui::Element* marker = director ? director->_selectedMarker.get() : nullptr;
    if (!marker) {
        return;
    }
    director->CenterMapOnTarget(*marker);
    director->InitAndShowDrawer(marker->name());
    director->UpdateVisualMarkerAsSelected(*marker);
}

ui::Element* MapDirector::FindMarker(const std::string& name) const
{
    if (!_pins) {
        return nullptr;
    }
    for (ui::Element* pin : _pins->Children()) {
        if (pin->name() == name) {
            return pin;
        }
    }
    return nullptr;
}

void MapDirector::ClearVisualOfSelectedMarker()
{
    if (!_pins) {
        return;
    }
    // Only pins that may show another picture need it: those added since the last time (MapInit
    // gave them its own) and those given the selected one since. Pins are only ever added.
    const ui::Picture unselected(_marker);
    const int count = _pins->childCount();
    for (int i = count < _unselectedPins ? 0 : _unselectedPins; i < count; ++i) {
        _pins->ChildAt(i)->style().SetBackgroundImage(unselected);
    }
    _unselectedPins = count;
    for (const ui::ElementRef& ref : _selectedPictures) {
        if (ui::Element* pin = ref.get(); pin && pin->parent() == _pins) {
            pin->style().SetBackgroundImage(unselected);
        }
    }
    _selectedPictures.clear();
    _pins->SetTopChild(nullptr);
}

void MapDirector::UpdateVisualMarkerAsSelected(ui::Element& vs)
{
    ClearVisualOfSelectedMarker();
    vs.style().SetBackgroundImage(ui::Picture(_markerSelected));
    _selectedPictures.emplace_back(&vs);
    // Drawn over its neighbours, so that its tip, the plant's place, shows; "Pins" keeps its order.
    if (vs.parent() == _pins) {
        _pins->SetTopChild(&vs);
    }
}

void MapDirector::SettOffGardenCategoriesToogleButtons()
{
    ui::Element* buttons = _categoryButtons;
    if (!buttons) {
        return;
    }
    for (ui::Element* child : buttons->Children()) {
        if (auto* toggle = dynamic_cast<ToggleButton*>(child)) {
            engine::Log::Info("vs.name: {}", toggle->label());
            toggle->SetValue(false);
        }
    }
}

}  // namespace garden
