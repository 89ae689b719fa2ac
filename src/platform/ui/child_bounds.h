#pragma once

#include "platform/ui/geometry.h"

#include <optional>
#include <vector>

namespace ui {

class Element;

// The box around `element` and every descendant that may show or be hit, in its parent's space,
// with a unit of slack on each side so that rounding in the transforms loses nothing; a
// descendant of an element that clips lies inside the element's own box. None for display none.
std::optional<Rect> SubtreeBoundsInParent(const Element& element);

// The subtree bounds of an element's many children (the map's pins) in its local space, so that a
// walk over what the screen shows leaves out the children off it without visiting them. A child
// whose own transform changes moves its bound in place: a run of such moves in child order (the
// map counter-scaling every pin in a pinch frame) costs a step each. Any other change of the
// geometry inside makes the bounds stale until they are built again. The panel watches them.
class ChildBounds
{
public:
    // Below this many children a plain walk is as fast.
    static constexpr int kMinChildren = 64;

    void Build(const Element& element);
    bool IsCurrent() const { return _current; }
    void Invalidate() { _current = false; }
    // `child` of `element` (the one built from) has a new transform. False, and stale, when it is
    // not where the run of moves expects it.
    bool Follow(const Element& element, const Element& child);
    // The children, in order, of which something may show inside `area` when the element's local
    // space is mapped by `toScreen` (a box that shows touches it): valid until the next call.
    const std::vector<int>& Shown(const Affine& toScreen, const Rect& area) const;

private:
    // A box by its edges: a child's that shows nothing (display none) is inside out, and one of
    // geometry that is not finite is infinite.
    struct Edges
    {
        float x0, y0, x1, y1;
    };
    static Edges Kept(const Affine& localToParent, const Rect& local);

    // Each child's subtree in its own space, before its transform (none: display none), and in
    // this element's space.
    std::vector<std::optional<Rect>> _local;
    std::vector<Edges> _inParent;
    mutable std::vector<int> _shown;
    int _next = 0;  // where the next move of a run is expected
    bool _current = false;
};

}  // namespace ui
