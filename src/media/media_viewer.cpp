#include "media/media_viewer.h"

#include "data/garden_records.h"
#include "map/geometry/common_utils.h"
#include "platform/devices/touch_input.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_document.h"

#include <cmath>

namespace garden {
namespace {

constexpr float kGestureThreshold = 50;  // panel pixels a finger travels before its gesture is decided
constexpr double kZoomedIn = 1.1;        // above this scale one finger pans the photo (1.1f is above)

}  // namespace

void MediaViewer::Awake()
{
    if (!engine::ClaimSingleton(_instance, this)) {
        Destroy();
        return;
    }
    FindElements();
}

void MediaViewer::OnDestroy()
{
    engine::ReleaseSingleton(_instance, this);
    _carouselManipulator.reset();
}

void MediaViewer::OnEnable()
{
    AttachManipulator();
}

// A gesture does not outlive the showing: fingers lifted while hidden were never seen.
void MediaViewer::OnDisable()
{
    EndGesture();
}

// Once, when the viewer is made: it is first enabled when pins named by any title are there.
void MediaViewer::FindElements()
{
    _root = ui::DocumentRoot(*this, "MediaViewer");
    if (!_root) {
        return;
    }
    _mediaViewerControls = ui::FindOnScreen(*_root.get(), "MediaViewerControls", "MediaViewer");
    if (ui::Element* controls = _mediaViewerControls.get()) {
        _carouselPanel = ui::FindOnScreen(*controls, "CarouselPanel", "MediaViewer");
    }
}

// Each enabling starts with a fresh manipulator (page index -1), and only one drives the strip.
void MediaViewer::AttachManipulator()
{
    _carouselManipulator.reset();
    if (ui::Element* strip = _carouselPanel.get()) {
        _carouselManipulator = std::make_unique<CarouselManipulator>(*strip);
        _carouselManipulator->MediaChanged.Add(this, &MediaViewer::PresentedMediaChanged);
    }
}

void MediaViewer::Show()
{
    engine::Log::Info("Show..");
    SetEnabled(true);
    _enabled = true;
    if (ui::Element* controls = _mediaViewerControls.get()) {
        controls->style().SetDisplay(ui::Display::Flex);
    }
    DidShow.Raise();
}

void MediaViewer::Hide()
{
    engine::Log::Info("hide..");
    _enabled = false;
    if (ui::Element* controls = _mediaViewerControls.get()) {
        controls->style().SetDisplay(ui::Display::None);
    }
    SetEnabled(false);
    DidHide.Raise();
}

void MediaViewer::LoadMedia(const std::vector<std::string>& files)
{
    ui::Element* strip = _carouselPanel.get();
    const ui::DocumentTemplate* page = PageTemplate();
    if (!strip || !page) {
        return;
    }
    for (const std::string& file : files) {
        std::unique_ptr<ui::Element> instance = page->Instantiate();
        instance->Q("GREY")->style().SetWidth(ui::Length::Px(kPageWidth));
        const std::string resource = PhotoResource(file);
        if (resource.empty()) {
            engine::Log::Warning("MediaViewer: photo \"{}\" names no picture; its page stays empty", file);
        } else {
            instance->Q("photohere")->style().SetBackgroundImage(ui::Picture(resource));
        }
        strip->Add(std::move(instance));
    }
    // The strip is as wide as all its pages, also when pages were there already.
    strip->style().SetWidth(ui::Length::Px(kPageWidth * static_cast<float>(strip->childCount())));
}

// The page template, read once; null (after an error line) when it cannot be used.
const ui::DocumentTemplate* MediaViewer::PageTemplate()
{
    if (!_pageTemplate) {
        _pageTemplate = ui::ReadTemplate(player(), photoThumbAsset, {"GREY", "photohere"}, "MediaViewer");
    }
    return _pageTemplate.get();
}

void MediaViewer::SnapToChild(int index)
{
    if (_carouselManipulator) {
        _carouselManipulator->SnapToChild(index);
    }
}

bool MediaViewer::IsCarouselEmpty() const
{
    const ui::Element* strip = _carouselPanel.get();
    return !strip || strip->childCount() == 0;
}

void MediaViewer::ClearMedia()
{
    if (ui::Element* strip = _carouselPanel.get()) {
        strip->Clear();
        strip->style().SetWidth(ui::Length::Px(0));
    }
}

void MediaViewer::PresentedMediaChanged(int index)
{
    engine::Log::Info("PresentedMediaChanged: {}", index);
    SetMediaItemScale(1);
    ui::Element* strip = _carouselPanel.get();
    ui::Element* page = strip ? strip->ChildAt(index) : nullptr;
    _itemContainer = page;
    _item = page ? page->ChildAt(0) : nullptr;
    if (!page) {
        engine::Log::Error("_itemContainer IS NULL ");
    } else if (!_item) {
        engine::Log::Error("_item IS NULL");
    }
    MediaChanged.Raise(index);
}

void MediaViewer::SetMediaItemScale(float newScale)
{
    _currentScale = newScale;
    if (ui::Element* item = _item.get()) {
        item->SetScale(newScale);
    }
}

// One settling step: a photo leaving gaps on two opposite sides grows, other gaps close at once.
void MediaViewer::AutoPlaceMediaItemToAvoidEmptySpaceAround()
{
    ui::Element& item = *_item.get();
    ui::Vec2 topleft, bottomRight;
    const int flags =
        CommonUtils::CheckForEmptySpaceAroundMediaItem(item, *_itemContainer.get(), topleft, bottomRight);
    if (CommonUtils::LeavesOppositeGaps(flags)) {
        SetMediaItemScale(_currentScale + CommonUtils::GrowthStep);
        return;
    }
    CommonUtils::CloseGaps(item, flags, topleft, bottomRight, 1);
}

void MediaViewer::Update()
{
    if (!_enabled) {
        return;
    }
    const auto* touches = player().Find<devices::TouchInput>();
    const int count = touches ? touches->touchCount() : 0;
    const ui::Element* page = _itemContainer.get();
    if (count == 2) {
        const devices::Touch t0 = touches->GetTouch(0);
        const devices::Touch t1 = touches->GetTouch(1);
        Pinch({t0.x, t0.y}, {t1.x, t1.y});
    } else if (count == 1 && page && page->panel()) {
        const devices::Touch t0 = touches->GetTouch(0);
        Drag({t0.x, t0.y});
    } else {
        Settle();
    }
}

void MediaViewer::Pinch(ui::Vec2 screen0, ui::Vec2 screen1)
{
    // The finger left after a pinch takes a fresh anchor, so the photo does not jump to where
    // the travel since the first finger's press would put it.
    _draggingModeEnabled = false;
    ui::Element* page = _itemContainer.get();
    if (!page || !page->panel()) {
        return;
    }
    // In panel pixels, so that a pinch zooms alike on a phone and in a window of any size.
    const ui::Vec2 p0 = TouchToPanel(screen0);
    const ui::Vec2 p1 = TouchToPanel(screen1);
    const float d = (p0 - p1).Length();
    if (CommonUtils::PinchInProgress(_startZoomDistance)) {
        SetMediaItemScale(
            CommonUtils::PinchScale(_startScale, _startZoomDistance, d, _zoomMultiplier, _minZoom, _maxZoom));
        return;
    }
    // First frame of the pinch: from the next frame on the photo zooms about the fingers' centre.
    _startZoomDistance = d;
    _startScale = _currentScale;
    if (ui::Element* item = _item.get()) {
        CommonUtils::ZoomAbout(*item, *page, (p0 + p1) * 0.5f);
    }
}

void MediaViewer::Drag(ui::Vec2 screen)
{
    const ui::Vec2 p = TouchToPanel(screen);
    ui::Element* item = _item.get();
    if (!_draggingModeEnabled) {
        _startMove = p;
        _startPosition = item ? item->translate().xy() : ui::Vec2{};
        _scrollDirection = ScrollDirection::UNKNONW;
        _draggingModeEnabled = true;
        return;
    }
    const ui::Vec2 delta = p - _startMove;
    if (_scrollDirection == ScrollDirection::UNKNONW) {
        DecideGesture(delta);
    }
    switch (_scrollDirection) {
        case ScrollDirection::BOTH: {
            if (!item) {
                return;
            }
            ui::Vec2 topleft, bottomRight;
            const int flags = CommonUtils::CheckForEmptySpaceAroundMediaItem(*item, *_itemContainer.get(),
                                                                             topleft, bottomRight);
            if (flags & (kEmptyLeft | kEmptyRight)) {
                HandToCarousel();
            } else {
                item->SetTranslate({_startPosition.x + delta.x, _startPosition.y + delta.y, 0});
            }
            break;
        }
        case ScrollDirection::HORIZONTAL:
            HandToCarousel();
            break;
        case ScrollDirection::VERTICAL:
            DragVertically(delta.y);
            break;
        case ScrollDirection::UNKNONW:
            break;
    }
}

// Decided once per anchor: a zoomed photo pans; otherwise the first axis past the threshold
// wins, a tie going to the dismiss swipe.
void MediaViewer::DecideGesture(ui::Vec2 delta)
{
    if (static_cast<double>(_currentScale) > kZoomedIn) {
        _scrollDirection = ScrollDirection::BOTH;
    } else if (std::abs(delta.x) > kGestureThreshold || std::abs(delta.y) > kGestureThreshold) {
        _scrollDirection =
            std::abs(delta.x) > std::abs(delta.y) ? ScrollDirection::HORIZONTAL : ScrollDirection::VERTICAL;
    }
}

void MediaViewer::HandToCarousel()
{
    _scrollDirection = ScrollDirection::HORIZONTAL;
    if (_carouselManipulator) {
        _carouselManipulator->functional = true;
    }
}

void MediaViewer::DragVertically(float dy)
{
    ui::Element* item = _item.get();
    if (!item) {
        return;
    }
    item->SetTranslate({_startPosition.x, _startPosition.y + dy, 0});
    ui::Vec2 topleft, bottomRight;
    CommonUtils::CheckForEmptySpaceAroundMediaItem(*item, *_itemContainer.get(), topleft, bottomRight);
    const float screenHeight = ScreenHeightOnPanel();
    const float t = topleft.y;
    SetControlsOpacity(1 - std::abs(t / screenHeight));
    if (t > static_cast<float>(static_cast<int>(screenHeight) / 2)) {
        WantsToHide.Raise();
    }
}

void MediaViewer::EndGesture()
{
    _draggingModeEnabled = false;
    _startZoomDistance = -1;
    if (_carouselManipulator) {
        _carouselManipulator->functional = false;
    }
}

void MediaViewer::Settle()
{
    EndGesture();
    SetControlsOpacity(1);
    if (_item && _itemContainer) {
        AutoPlaceMediaItemToAvoidEmptySpaceAround();
        if (_currentScale < 1) {
            SetMediaItemScale(1);
        }
    }
}

void MediaViewer::SetControlsOpacity(float opacity)
{
    ui::Element* controls = _mediaViewerControls.get();
    if (controls && controls->style().opacity() != opacity) {
        controls->style().SetOpacity(opacity);
    }
}

ui::Vec2 MediaViewer::TouchToPanel(ui::Vec2 screen) const
{
    return CommonUtils::TouchToPanel(*_itemContainer.get()->panel(),
                                     static_cast<float>(player().screenHeight()), screen);
}

// Screen pixels and panel pixels differ when the panel is scaled to a screen of another size.
float MediaViewer::ScreenHeightOnPanel() const
{
    const ui::Panel& panel = *_itemContainer.get()->panel();
    const float screenHeight = static_cast<float>(player().screenHeight());
    return panel.ScreenTopLeftToPanel({0, screenHeight}).y - panel.ScreenTopLeftToPanel({0, 0}).y;
}

void RegisterMediaComponents(engine::ComponentRegistry& registry)
{
    registry.Register<MediaViewer>("MediaViewer");
}

}  // namespace garden
