/*
 * Computes boxes that enclose whole element subtrees, and caches one per child so that a query by
 * screen area needs no walk of the tree. Build fills two parallel arrays indexed by child order:
 * the subtree box before the child's transform, and its edges after it. Follow redoes only the
 * second for a moved child, and Shown tests only the second. Shown does not check for staleness,
 * so the bounds must be built and current before it is called.
 */
#include "platform/ui/child_bounds.h"

#include "platform/ui/element.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

Rect Union(const Rect& a, const Rect& b)
{
    const float x = std::min(a.x, b.x);
    const float y = std::min(a.y, b.y);
    return {x, y, std::max(a.xMax(), b.xMax()) - x, std::max(a.yMax(), b.yMax()) - y};
}

// The box around `element` and its descendants that may show, in its own space.
std::optional<Rect> SubtreeBoundsLocal(const Element& element)
{
    const ComputedStyle& s = element.computedStyle();
    if (s.display == Display::None) {
        return std::nullopt;
    }
    const Rect& box = element.layout();
    // The box starts at 0,0 because the element's place in its parent enters only through
    // LocalToParent, applied later in InParent.
    Rect bounds{0, 0, box.width, box.height};
    if (s.overflow != Overflow::Hidden) {
        for (const Element* child : element.HierarchyChildren()) {
            // Recurses through the public function, so each level adds its own unit of slack.
            if (const std::optional<Rect> inner = SubtreeBoundsInParent(*child)) {
                bounds = Union(bounds, *inner);
            }
        }
    }
    return bounds;
}

// A 10 by 10 box moved to (20, 30) becomes x 19, y 29, width 12, height 12.
Rect InParent(const Affine& localToParent, const Rect& local)
{
    const Rect mapped = localToParent.ApplyToRect(local);
    return {mapped.x - 1, mapped.y - 1, mapped.width + 2, mapped.height + 2};
}

}  // namespace

std::optional<Rect> SubtreeBoundsInParent(const Element& element)
{
    const std::optional<Rect> local = SubtreeBoundsLocal(element);
    if (!local) {
        return std::nullopt;
    }
    return InParent(element.LocalToParent(), *local);
}

ChildBounds::Edges ChildBounds::Kept(const Affine& localToParent, const Rect& local)
{
    const Rect mapped = InParent(localToParent, local);
    const Edges edges{mapped.x, mapped.y, mapped.xMax(), mapped.yMax()};
    // One bad number makes the whole box infinite, so a child with broken geometry is listed by
    // Shown rather than lost.
    const bool finite = std::isfinite(local.xMax()) && std::isfinite(local.yMax()) &&
                        std::isfinite(edges.x0) && std::isfinite(edges.y0) && std::isfinite(edges.x1) &&
                        std::isfinite(edges.y1);
    return finite ? edges : Edges{-kInfinity, -kInfinity, kInfinity, kInfinity};
}

void ChildBounds::Build(const Element& element)
{
    const int count = element.hierarchyChildCount();
    _local.resize(static_cast<size_t>(count));
    _inParent.resize(static_cast<size_t>(count));
    int i = 0;
    for (const Element* child : element.HierarchyChildren()) {
        _local[i] = SubtreeBoundsLocal(*child);
        // The inverted edges fail the overlap tests in Shown, and they keep the indices in step
        // with the child order.
        _inParent[i] = _local[i] ? Kept(child->LocalToParent(), *_local[i])
                                 : Edges{kInfinity, kInfinity, -kInfinity, -kInfinity};
        ++i;
    }
    _next = 0;
    _current = true;
}

// Moves of children 0, 1, 2 advance `_next` to 3; a new move of child 0 then starts the next run.
// Child 2 straight after child 0 breaks the run and makes the bounds stale. Success never makes
// stale bounds current again; only Build does.
bool ChildBounds::Follow(const Element& element, const Element& child)
{
    const int count = static_cast<int>(_inParent.size());
    int at = -1;
    if (_next < count && element.HierarchyChildAt(_next) == &child) {
        at = _next;
    } else if (count > 0 && element.HierarchyChildAt(0) == &child) {
        at = 0;  // the next run
    }
    if (at < 0 || count != element.hierarchyChildCount()) {
        _current = false;
        return false;
    }
    // The child's own transform does not alter its subtree box, so only the mapping is redone. A
    // child with display none keeps its inverted edges.
    if (_local[at]) {
        _inParent[at] = Kept(child.LocalToParent(), *_local[at]);
    }
    _next = at + 1;
    return true;
}

const std::vector<int>& ChildBounds::Shown(const Affine& toScreen, const Rect& area) const
{
    _shown.clear();
    const int count = static_cast<int>(_inParent.size());
    // Upright (the map's pins): the area in this element's space, met by each bound as it is.
    const Rect local{(area.x - toScreen.e) / toScreen.a, (area.y - toScreen.f) / toScreen.d,
                     area.width / toScreen.a, area.height / toScreen.d};
    // Scale 2 and offset 20 turn an area at x 100, width 200 into local x 40 to 140. Rotation,
    // skew, mirroring or a zero scale takes the slower loop below, so the divisions above are used
    // only when they are meaningful.
    if (toScreen.b == 0 && toScreen.c == 0 && toScreen.a > 0 && toScreen.d > 0 && std::isfinite(local.x) &&
        std::isfinite(local.y) && std::isfinite(local.xMax()) && std::isfinite(local.yMax())) {
        const float x0 = local.x;
        const float y0 = local.y;
        const float x1 = local.xMax();
        const float y1 = local.yMax();
        for (int i = 0; i < count; ++i) {
            const Edges& b = _inParent[i];
            if (b.x1 >= x0 && b.x0 <= x1 && b.y1 >= y0 && b.y0 <= y1) {
                _shown.push_back(i);
            }
        }
        return _shown;
    }
    for (int i = 0; i < count; ++i) {
        const Edges& b = _inParent[i];
        if (b.x0 > b.x1) {
            continue;  // nothing
        }
        // Off only when surely off: infinite bounds show, and NaN compares false and shows.
        const Rect s = toScreen.ApplyToRect({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
        const bool off = s.xMax() < area.x || s.x > area.xMax() || s.yMax() < area.y || s.y > area.yMax();
        // The explicit test keeps the infinite box whatever the transform made of it.
        if (!off || b.x0 == -kInfinity) {
            _shown.push_back(i);
        }
    }
    return _shown;
}

}  // namespace ui
