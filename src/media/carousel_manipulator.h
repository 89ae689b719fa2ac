#pragma once

#include "platform/engine/event.h"
#include "platform/ui/element.h"

namespace garden {

// The pointer handler of the photo strip: drags the strip horizontally with the finger, snaps it
// to the nearest page on release and reports the page on show. The strip's children are its
// pages, all equally wide, left to right; page i is on show at translation x = -i * page width.
// It takes part in a touch only while `functional` is set (the viewer's call: a horizontal swipe).
//
// Lifetime: attached to its target from construction until Detach() or destruction. It observes
// the target without owning it; once the target is gone every call is a no-op. Main thread only.
class CarouselManipulator
{
public:
    explicit CarouselManipulator(ui::Element& target);
    ~CarouselManipulator();
    CarouselManipulator(const CarouselManipulator&) = delete;
    CarouselManipulator& operator=(const CarouselManipulator&) = delete;

    // Unregisters the pointer handlers from the target.
    void Detach();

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
    // The target's parent when the manipulator was made.
    ui::Element* root() const { return _root.get(); }
    ui::Element* target() const { return _target.get(); }

private:
    void OnPointerDown(ui::PointerDownEvent& event);
    void OnPointerMove(ui::PointerMoveEvent& event);
    void OnPointerUp(ui::PointerUpEvent& event);
    int FindNearestChild() const;
    void SnapToNearest() { SnapToChild(FindNearestChild()); }
    void SetMediaIndex(int index);

    ui::ElementRef _target;
    ui::ElementRef _root;
    ui::Vec2 _targetStartPosition;
    ui::Vec3 _pointerStartPosition;
    int _savedPointerId = 0;
    bool _shouldInitOnFirstMove = false;
    float _maxMoveDistance = -1;  // since `functional` became true, over all three axes
    int _mediaIndex = -1;
};

}  // namespace garden
