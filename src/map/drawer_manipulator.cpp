#include "map/drawer_manipulator.h"

#include "platform/ui/panel.h"

#include <algorithm>

namespace garden {

DrawerManipulator::DrawerManipulator(ui::Element& target) : _target(&target), _root(target.parent())
{
    target.RegisterCallback<ui::PointerDownEvent>([this](auto& e) { OnPointerDown(e); }, ui::Listen::BubbleUp,
                                                  this);
    target.RegisterCallback<ui::PointerMoveEvent>([this](auto& e) { OnPointerMove(e); }, ui::Listen::BubbleUp,
                                                  this);
    target.RegisterCallback<ui::PointerUpEvent>([this](auto& e) { OnPointerUp(e); }, ui::Listen::BubbleUp,
                                                this);
}

DrawerManipulator::~DrawerManipulator()
{
    Detach();
}

void DrawerManipulator::Detach()
{
    if (ui::Element* target = _target.get()) {
        target->UnregisterCallbacks(this);
    }
    _target = {};
}

void DrawerManipulator::SetDrawerVisible(bool visible)
{
    m_visible = visible;
    if (ui::Element* target = _target.get()) {
        if (visible) {
            if (ui::Element* root = _root.get()) {
                root->style().SetDisplay(ui::Display::Flex);
            }
            target->SetTranslate({target->translate().x, 0, 0});
        } else {
            target->SetTranslate({target->translate().x, target->layout().height, 0});
        }
    }
    DrawerVisibleChanged.Raise(m_visible);
}

void DrawerManipulator::OnPointerDown(ui::PointerDownEvent& event)
{
    targetStartPosition = _target.get()->translate().xy();
    pointerStartPosition = event.position();
    shouldInitOnFirstMove = true;
    enabled = true;
    savedPointerId = event.pointerId();
}

void DrawerManipulator::OnPointerMove(ui::PointerMoveEvent& event)
{
    ui::Element* target = _target.get();
    if (!enabled || !target) {
        return;
    }
    if (shouldInitOnFirstMove) {
        target->CapturePointer(savedPointerId);
        shouldInitOnFirstMove = false;
    }
    ui::Panel* panel = target->panel();
    if (!panel || !target->HasPointerCapture(event.pointerId())) {
        return;
    }
    const ui::Rect& bounds = panel->visualTree().layout();
    const float x = std::clamp(targetStartPosition.x, 0.0f, bounds.width);
    const float y =
        std::clamp(event.position().y - pointerStartPosition.y + targetStartPosition.y, 0.0f, bounds.height);
    target->SetTranslate({x, y, 0});
}

void DrawerManipulator::OnPointerUp(ui::PointerUpEvent& event)
{
    ui::Element* target = _target.get();
    if (target && target->HasPointerCapture(event.pointerId())) {
        target->ReleasePointer(event.pointerId());
        SetDrawerVisible(event.position().y - pointerStartPosition.y < 0.5f * target->layout().height);
    }
    enabled = false;
}

}  // namespace garden
