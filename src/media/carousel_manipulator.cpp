#include "media/carousel_manipulator.h"

#include "platform/engine/log.h"

#include <cmath>

namespace garden {

CarouselManipulator::CarouselManipulator(ui::Element& target) : _target(&target), _root(target.parent())
{
    target.RegisterCallback<ui::PointerDownEvent>([this](auto& e) { OnPointerDown(e); }, ui::Listen::BubbleUp,
                                                  this);
    target.RegisterCallback<ui::PointerMoveEvent>([this](auto& e) { OnPointerMove(e); }, ui::Listen::BubbleUp,
                                                  this);
    target.RegisterCallback<ui::PointerUpEvent>([this](auto& e) { OnPointerUp(e); }, ui::Listen::BubbleUp,
                                                this);
}

CarouselManipulator::~CarouselManipulator()
{
    Detach();
}

void CarouselManipulator::Detach()
{
    if (ui::Element* target = _target.get()) {
        target->UnregisterCallbacks(this);
    }
    _target = {};
}

void CarouselManipulator::OnPointerDown(ui::PointerDownEvent& event)
{
    _targetStartPosition = _target.get()->translate().xy();
    _pointerStartPosition = event.position();
    _maxMoveDistance = -1;
    _shouldInitOnFirstMove = true;
    _savedPointerId = event.pointerId();
}

void CarouselManipulator::OnPointerMove(ui::PointerMoveEvent& event)
{
    if (!functional) {
        return;
    }
    ui::Element* target = _target.get();
    const ui::Vec3 position = event.position();
    _maxMoveDistance = std::fmax(_maxMoveDistance, (position - _pointerStartPosition).Length());
    if (_shouldInitOnFirstMove && _maxMoveDistance > 0) {
        target->CapturePointer(_savedPointerId);
        _shouldInitOnFirstMove = false;
    }
    if (target->HasPointerCapture(event.pointerId())) {
        // The whole horizontal travel since the press counts, also what came before the viewer
        // handed the touch over.
        target->SetTranslate(
            {position.x - _pointerStartPosition.x + _targetStartPosition.x, _targetStartPosition.y, 0});
    }
}

void CarouselManipulator::OnPointerUp(ui::PointerUpEvent& event)
{
    ui::Element* target = _target.get();
    if (!target->HasPointerCapture(event.pointerId())) {
        return;
    }
    target->ReleasePointer(event.pointerId());
    SnapToNearest();
}

int CarouselManipulator::FindNearestChild() const
{
    const ui::Element* target = _target.get();
    const float x = target ? target->translate().x : 0;
    const float width = target ? target->layout().width : 0;
    if (x > 0 || width <= 0) {
        return 0;
    }
    // Halves go to the even neighbour (the default rounding mode).
    return static_cast<int>(std::nearbyint(std::fabs(x / width) * static_cast<float>(target->childCount())));
}

void CarouselManipulator::SnapToChild(int n)
{
    engine::Log::Info("SnapToChild: {}", n);
    ui::Element* target = _target.get();
    const int count = target ? target->childCount() : 0;
    if (count == 0) {
        return;
    }
    if (n < 0) {
        n = 0;
    } else if (n > count - 1) {
        n = count - 1;
    }
    const float pageWidth = target->layout().width / static_cast<float>(count);
    target->SetTranslate({pageWidth * static_cast<float>(-n), target->translate().y, 0});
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
