#pragma once

#include "platform/engine/event.h"
#include "platform/ui/element.h"
#include "platform/ui/pointer_manipulator.h"

namespace garden {

// The pointer handler of the photo strip: drags the strip horizontally with the finger, snaps it
// to the nearest page on release and reports the page on show. The strip's children are its
// pages, all equally wide, left to right; page i is on show at translation x = -i * page width.
// It takes part in a touch only while `functional` is set (the viewer's call: a horizontal swipe).
// Attachment and lifetime are those of ui::PointerManipulator. Main thread only.
class CarouselManipulator : public ui::PointerManipulator
{
public:
    explicit CarouselManipulator(ui::Element& target) : PointerManipulator(target) {}

    // Shows page n at once (clamped to the pages there are) and raises MediaChanged when that
    // page was not on show. A strip without pages stays as it is.
    void SnapToChild(int n);

    // The page on show; -1 before the first snap.
    int MediaIndex() const { return _mediaIndex; }
    // Raised with the new index when the page on show changes.
    engine::Event<int> MediaChanged;

    // Set by the viewer: true while the current touch is a horizontal swipe of the strip.
    bool functional = false;

    ui::Vec2 targetStartPosition() const { return _targetStartPosition; }
    ui::Vec3 pointerStartPosition() const { return _pointerStartPosition; }

private:
    void OnPointerDown(ui::PointerDownEvent& event) override;
    void OnPointerMove(ui::PointerMoveEvent& event) override;
    void OnPointerUp(ui::PointerUpEvent& event) override;
    int FindNearestChild() const;
    void SnapToNearest() { SnapToChild(FindNearestChild()); }
    void SetMediaIndex(int index);

    ui::Vec2 _targetStartPosition;
    ui::Vec3 _pointerStartPosition;
    int savedPointerId = 0;
    bool shouldInitOnFirstMove = false;
    float maxMoveDistance = -1;  // since `functional` became true, over all three axes
    int _mediaIndex = -1;
};

}  // namespace garden
