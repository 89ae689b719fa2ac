#include "media/carousel_manipulator.h"

#include "platform/engine/log.h"
#include "platform/ui/panel.h"

#include <cmath>

namespace garden {

void CarouselManipulator::OnPointerDown(ui::PointerDownEvent& event)
{
    _targetStartPosition = target()->translate().xy();
    _pointerStartPosition = event.position();
    maxMoveDistance = -1;
    shouldInitOnFirstMove = true;
    savedPointerId = event.pointerId();
}

void CarouselManipulator::OnPointerMove(ui::PointerMoveEvent& event)
{
    if (!functional) {
        return;
    }
    ui::Element* strip = target();
    const ui::Vec3 position = event.position();
    maxMoveDistance = std::fmax(maxMoveDistance, (position - _pointerStartPosition).Length());
    // Taken once the press is a drag, so a control on the page that took the press lets it go.
    if (shouldInitOnFirstMove && maxMoveDistance > 0 && strip->panel() &&
        strip->panel()->IsDrag(savedPointerId)) {
        strip->CapturePointer(savedPointerId);
        shouldInitOnFirstMove = false;
    }
    if (strip->HasPointerCapture(event.pointerId())) {
        // The whole horizontal travel since the press counts, also what came before the viewer
        // handed the touch over.
        strip->SetTranslate(
            {position.x - _pointerStartPosition.x + _targetStartPosition.x, _targetStartPosition.y, 0});
    }
}

void CarouselManipulator::OnPointerUp(ui::PointerUpEvent& event)
{
    ui::Element* strip = target();
    if (!strip->HasPointerCapture(event.pointerId())) {
        return;
    }
    strip->ReleasePointer(event.pointerId());
    SnapToNearest();
}

int CarouselManipulator::FindNearestChild() const
{
    const ui::Element* strip = target();
    const float x = strip ? strip->translate().x : 0;
    const float width = strip ? strip->layout().width : 0;
    if (x > 0 || width <= 0) {
        return 0;
    }
    // Halves go to the even neighbour (the default rounding mode).
    return static_cast<int>(std::nearbyint(std::fabs(x / width) * static_cast<float>(strip->childCount())));
}

void CarouselManipulator::SnapToChild(int n)
{
    engine::Log::Info("SnapToChild: {}", n);
    ui::Element* strip = target();
    const int count = strip ? strip->childCount() : 0;
    if (count == 0) {
        return;
    }
    if (n < 0) {
        n = 0;
    } else if (n > count - 1) {
        n = count - 1;
    }
    const float pageWidth = strip->layout().width / static_cast<float>(count);
    strip->SetTranslate({pageWidth * static_cast<float>(-n), strip->translate().y, 0});
    SetMediaIndex(n);
}

void CarouselManipulator::SetMediaIndex(int index)
{
    if (index == _mediaIndex) {
        return;
    }
    _mediaIndex = index;
    MediaChanged.Raise(index);
}

}  // namespace garden
