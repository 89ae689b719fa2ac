/*
 * Routes a target's pointer down, move and up events to the On* virtuals, registering all three
 * under this object as their key, so that one UnregisterCallbacks(this) in Detach removes them
 * together.
 */
#include "platform/ui/pointer_manipulator.h"

namespace ui {

PointerManipulator::PointerManipulator(Element& target) : _target(&target), _root(target.parent())
{
    target.RegisterCallback<PointerDownEvent>([this](auto& e) { OnPointerDown(e); }, Listen::BubbleUp, this);
    target.RegisterCallback<PointerMoveEvent>([this](auto& e) { OnPointerMove(e); }, Listen::BubbleUp, this);
    target.RegisterCallback<PointerUpEvent>([this](auto& e) { OnPointerUp(e); }, Listen::BubbleUp, this);
}

PointerManipulator::~PointerManipulator()
{
    Detach();
}

void PointerManipulator::Detach()
{
    if (Element* target = _target.get()) {
        target->UnregisterCallbacks(this);
    }
    _target = {};
}

}  // namespace ui
