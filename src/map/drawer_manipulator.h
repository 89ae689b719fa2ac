#pragma once

#include "platform/engine/event.h"
#include "platform/ui/element.h"

namespace garden {

// The pointer handler of the POI drawer: the drawer follows the finger downwards from its open
// position and, on release, opens fully again or closes. Open means translation y 0; closed means
// translation y equal to the drawer's own layout height, below the bottom edge of its parent
// (the root). No animation: every change applies at once.
//
// Lifetime: attached to its target from construction until Detach() or destruction. It observes
// the target and the root without owning them; once either is gone the calls that need it do
// nothing. Main thread only.
class DrawerManipulator
{
public:
    explicit DrawerManipulator(ui::Element& target);
    ~DrawerManipulator();
    DrawerManipulator(const DrawerManipulator&) = delete;
    DrawerManipulator& operator=(const DrawerManipulator&) = delete;

    // Unregisters the pointer handlers from the target.
    void Detach();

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

    // The target's parent when the manipulator was made.
    ui::Element* root() const { return _root.get(); }
    ui::Element* target() const { return _target.get(); }

private:
    void OnPointerDown(ui::PointerDownEvent& event);
    void OnPointerMove(ui::PointerMoveEvent& event);
    void OnPointerUp(ui::PointerUpEvent& event);

    ui::ElementRef _target;
    ui::ElementRef _root;
    int savedPointerId = 0;
    bool shouldInitOnFirstMove = false;
    bool m_visible = false;
};

}  // namespace garden
