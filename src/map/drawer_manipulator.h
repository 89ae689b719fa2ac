#pragma once

#include "platform/engine/event.h"
#include "platform/ui/element.h"
#include "platform/ui/pointer_manipulator.h"

namespace garden {

// The pointer handler of the POI drawer: the drawer follows the finger downwards from its open
// position and, on release, opens fully again or closes. Open means translation y 0; closed means
// translation y equal to the drawer's own layout height, below the bottom edge of its parent
// (the root). No animation: every change applies at once.
// Attachment and lifetime are those of ui::PointerManipulator. Main thread only.
class DrawerManipulator : public ui::PointerManipulator
{
public:
    explicit DrawerManipulator(ui::Element& target) : PointerManipulator(target) {}

    bool DrawerVisible() const { return m_visible; }
    // Opening also displays the root. Raises DrawerVisibleChanged on every call, also when the
    // value stays the same.
    void SetDrawerVisible(bool visible);
    engine::Event<bool> DrawerVisibleChanged;

    // True from a press on the drawer to the next release: only then do moves drag it.
    bool enabled = false;
    // The drawer's translation and the pointer's panel position at the press.
    ui::Vec2 targetStartPosition;
    ui::Vec3 pointerStartPosition;

private:
    void OnPointerDown(ui::PointerDownEvent& event) override;
    void OnPointerMove(ui::PointerMoveEvent& event) override;
    void OnPointerUp(ui::PointerUpEvent& event) override;

    int savedPointerId = 0;
    bool shouldInitOnFirstMove = false;
    bool m_visible = false;
};

}  // namespace garden
