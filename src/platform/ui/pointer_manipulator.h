#pragma once

#include "platform/ui/element.h"

namespace ui {

// A pointer handler attached to one element, its target: the target's pointer down, move and up
// events (in the target and bubble-up phases) reach the On* calls. The target's parent when the
// manipulator was made is its root.
//
// Lifetime: attached from construction until Detach() or destruction. It observes the target and
// the root without owning them; root() and target() are null once they are gone. Main thread only.
class PointerManipulator
{
public:
    explicit PointerManipulator(Element& target);
    virtual ~PointerManipulator();
    PointerManipulator(const PointerManipulator&) = delete;
    PointerManipulator& operator=(const PointerManipulator&) = delete;

    // Unregisters the handlers from the target.
    void Detach();

    Element* target() const { return _target.get(); }
    Element* root() const { return _root.get(); }

protected:
    virtual void OnPointerDown(PointerDownEvent&) {}
    virtual void OnPointerMove(PointerMoveEvent&) {}
    virtual void OnPointerUp(PointerUpEvent&) {}

private:
    ElementRef _target;
    ElementRef _root;
};

}  // namespace ui
