#include "map/map_director.h"

#include "map/geometry/common_utils.h"
#include "platform/devices/touch_input.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_document.h"

#include <cmath>

namespace garden {
namespace {

ui::Element* Find(ui::Element& root, const char* name)
{
    ui::Element* found = root.Q(name);
    if (!found) {
        engine::Log::Error("MapDirector: the screen has no element \"{}\"", name);
    }
    return found;
}

}  // namespace

void MapDirector::Awake()
{
    if (_instance && _instance != this && !_instance->IsDestroyed()) {
        Destroy();
        return;
    }
    _instance = this;
}

void MapDirector::OnDestroy()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

void MapDirector::Start()
{
    FindElements();
    RegisterViewportHandlers();
    // The map shows at the scale the controller holds from the first frame on.
    if (_mymap) {
        SetMapScale(_currentScale);
    }
}

void MapDirector::FindElements()
{
    auto* document = GetComponent<ui::UIDocument>();
    _root = document ? document->root() : nullptr;
    if (!_root) {
        engine::Log::Error("MapDirector: no UI document on its object");
        return;
    }
    _mymap = Find(*_root, "QuilloGardenMap");
    _mapScrollView = Find(*_root, "MapScrollView");
    _pins = Find(*_root, "Pins");
    _mediaViewerControls = Find(*_root, "MediaViewerControls");
    _thumbCarouselPlaceHolder = Find(*_root, "thumbCarouselPlaceHolder");
    _carouselControls = Find(*_root, "CarouselControls");
    _carouselControlsParent = _carouselControls ? _carouselControls->parent() : nullptr;
}

void MapDirector::RegisterViewportHandlers()
{
    if (!_mapScrollView) {
        return;
    }
    _mapScrollView->RegisterCallback<ui::PointerDownEvent>(
        [this](ui::PointerDownEvent& e) {
            _pointerStartPosition = e.position();
            PointerPressed(e.pointerId(), true);
        },
        ui::Listen::BubbleUp, this);
    _mapScrollView->RegisterCallback<ui::PointerOutEvent>(
        [this](ui::PointerOutEvent& e) {
            // Crossing a pin or the map inside the viewport is no leaving.
            if (!IsInsideViewport(e.position().xy())) {
                PointerPressed(e.pointerId(), false);
            }
        },
        ui::Listen::BubbleUp, this);
    _mapScrollView->RegisterCallback<ui::PointerUpEvent>(
        [this](ui::PointerUpEvent& e) { PointerPressed(e.pointerId(), false); }, ui::Listen::BubbleUp, this);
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

bool MapDirector::IsInsideViewport(ui::Vec2 panelPoint) const
{
    ui::Element* over = _mapScrollView->panel() ? _mapScrollView->panel()->Pick(panelPoint) : nullptr;
    return over && _mapScrollView->Contains(over);
}

void MapDirector::Update()
{
    if (!_mymap || !_mapScrollView) {
        return;
    }
    HandleTouches();
    auto* touches = player().Find<devices::TouchInput>();
    // While no finger is down the map settles back over the whole viewport.
    if (!touches || touches->touchCount() == 0) {
        AutoPlaceMapToAvoidEmptySpaceAround();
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
    const float d = (screen0 - screen1).Length();
    if (std::abs(_startZoomDistance + 1) > _zoomTolerance) {
        float s = _startScale + (d - _startZoomDistance) * _zoomMultiplier;
        if (s < _mapMinZoom) {
            s = _mapMinZoom;
        } else if (s > _mapMaxZoom) {
            s = _mapMaxZoom;
        }
        SetMapScale(s);
        return;
    }
    // First frame of the pinch: zoom about the point between the fingers from the next frame on.
    _startZoomDistance = d;
    _startScale = _currentScale;
    const float screenHeight = static_cast<float>(player().screenHeight());
    const ui::Vec2 centre{(screen0.x + screen1.x) * 0.5f, screenHeight - (screen0.y + screen1.y) * 0.5f};
    const ui::Vec2 panelPoint = _mapScrollView->panel()->ScreenTopLeftToPanel(centre);
    const ui::Vec2 m = _mapScrollView->ChangeCoordinatesTo(*_mymap, panelPoint);
    const ui::Rect& box = _mymap->layout();
    if (box.width <= 0 || box.height <= 0) {
        return;
    }
    CommonUtils::SetTransformOrigin(*_mymap, *_mapScrollView, ui::Length::Percent(m.x / box.width * 100),
                                    ui::Length::Percent(m.y / box.height * 100));
}

void MapDirector::Pan(ui::Vec2 screen)
{
    const ui::Vec2 p = TouchToPanel(screen);
    if (_draggingModeEnabled) {
        _mymap->SetTranslate({p.x - _startMove.x + _startPosition.x, p.y - _startMove.y + _startPosition.y, 0});
        return;
    }
    _startMove = p;
    _startPosition = _mymap->translate().xy();
    _draggingModeEnabled = true;
}

ui::Vec2 MapDirector::TouchToPanel(ui::Vec2 screen) const
{
    const float screenHeight = static_cast<float>(player().screenHeight());
    return _mapScrollView->panel()->ScreenTopLeftToPanel({screen.x, screenHeight - screen.y});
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
    if ((flags & (kEmptyTop | kEmptyBottom)) == (kEmptyTop | kEmptyBottom) ||
        (flags & (kEmptyLeft | kEmptyRight)) == (kEmptyLeft | kEmptyRight)) {
        SetMapScale(_currentScale + 0.1f);
        return;
    }
    if (flags == 0) {
        return;
    }
    ui::Vec3 t = _mymap->translate();
    if (flags & kEmptyLeft) {
        t.x -= 0.5f * topleft.x;
    }
    if (flags & kEmptyTop) {
        t.y -= 0.5f * topleft.y;
    }
    if (flags & kEmptyRight) {
        t.x += 0.5f * bottomRight.x;
    }
    if (flags & kEmptyBottom) {
        t.y += 0.5f * bottomRight.y;
    }
    _mymap->SetTranslate(t);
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

}  // namespace garden
