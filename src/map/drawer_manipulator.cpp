/*
 * Drags a drawer vertically by its translation and, on release, settles it fully open or fully
 * closed. A press only records start values; the first move that counts as a drag captures the
 * pointer, and later moves and the release act only while the drawer holds that capture. The
 * release ends in SetDrawerVisible, which outside callers use too.
 */
#include "map/drawer_manipulator.h"

#include "platform/ui/panel.h"

#include <algorithm>

namespace garden {

void DrawerManipulator::SetDrawerVisible(bool visible)
{
    m_visible = visible;
    if (ui::Element* drawer = target()) {
        if (visible) {
            if (ui::Element* parent = root()) {
                parent->style().SetDisplay(ui::Display::Flex);
            }
            drawer->SetTranslate({drawer->translate().x, 0, 0});
        } else {
            // The height is read at this moment and not tracked: before the first layout, with a
            // height of 0, the drawer would stay at its open position.
            drawer->SetTranslate({drawer->translate().x, drawer->layout().height, 0});
        }
    }
    // Raised last, so handlers already find the flag and the translation changed.
    DrawerVisibleChanged.Raise(m_visible);
}

void DrawerManipulator::OnPointerDown(ui::PointerDownEvent& event)
{
    targetStartPosition = target()->translate().xy();
    pointerStartPosition = event.position();
    shouldInitOnFirstMove = true;
    enabled = true;
    savedPointerId = event.pointerId();
}

void DrawerManipulator::OnPointerMove(ui::PointerMoveEvent& event)
{
    ui::Element* drawer = target();
    if (!enabled || !drawer) {
        return;
    }
    ui::Panel* panel = drawer->panel();
    if (shouldInitOnFirstMove) {
        // Taken once the press is a drag: a tap on a thumbnail that jitters stays the thumbnail's,
        // and a strip inside the drawer that took a sideways drag keeps it.
        ui::Element* holder = panel ? panel->capturingElement(savedPointerId) : nullptr;
        if (!panel || !panel->IsDrag(savedPointerId) ||
            (holder && holder != drawer && drawer->Contains(holder))) {
            return;
        }
        shouldInitOnFirstMove = false;
        drawer->CapturePointer(savedPointerId);
    }
    if (!panel || !drawer->HasPointerCapture(event.pointerId())) {
        return;
    }
    const ui::Rect& bounds = panel->visualTree().layout();
    const float x = std::clamp(targetStartPosition.x, 0.0f, bounds.width);
    // Start y 0, pressed at 500: a move to 620 gives 120, one to 450 gives -50, held at 0.
    const float y =
        std::clamp(event.position().y - pointerStartPosition.y + targetStartPosition.y, 0.0f, bounds.height);
    drawer->SetTranslate({x, y, 0});
}

void DrawerManipulator::OnPointerUp(ui::PointerUpEvent& event)
{
    ui::Element* drawer = target();
    if (drawer && drawer->HasPointerCapture(event.pointerId())) {
        drawer->ReleasePointer(event.pointerId());
        // For a height of 400, a release 199 below the press opens the drawer again and 200 closes
        // it; any upward release opens it.
        SetDrawerVisible(event.position().y - pointerStartPosition.y < 0.5f * drawer->layout().height);
    }
    enabled = false;
}

}  // namespace garden
