#pragma once

#include "platform/ui/geometry.h"

#include <cstdint>
#include <vector>

namespace ui {

class Element;

// Where the children of an element with many of them can be hit: a uniform grid over the
// children's subtree bounds (in the element's local space), each cell listing the children whose
// bounds overlap it, in child order. Picking a point then tests only the children of its cell.
// Built from the geometry of one moment; the panel marks it stale when geometry inside the
// element changes.
class PickGrid
{
public:
    // Below this many children a plain walk is as fast.
    static constexpr int kMinChildren = 64;

    void Build(const Element& element);
    bool IsCurrent() const { return _current; }
    // The geometry inside the element changed: the grid is stale, and its picks are counted anew.
    void Invalidate()
    {
        _current = false;
        _walks = 0;
    }
    // Picks walked before the grid is built, since the geometry inside its element last changed:
    // building costs a few walks, and a pinch, which changes the pins every frame, picks once or
    // twice a frame. Changes elsewhere (the drawer, the map moved as a whole) do not count.
    static constexpr int kWalksBeforeBuilding = 3;
    // Whether to build the grid for a pick: once the geometry has been walked enough.
    bool WorthBuilding() { return ++_walks > kWalksBeforeBuilding; }
    // Whether a change of the geometry inside would undo anything: the grid or picks counted.
    bool Watching() const { return _current || _walks > 0; }

    // Calls `visit(childIndex)` for the children that may hold `local`, topmost first, until it
    // returns true.
    template <class F>
    void VisitCandidates(Vec2 local, F&& visit) const
    {
        if (!_bounds.Contains(local)) {
            return;
        }
        const int cell = CellOf(local);
        for (std::uint32_t i = _cellStart[cell + 1]; i > _cellStart[cell]; --i) {
            if (visit(static_cast<int>(_children[i - 1]))) {
                return;
            }
        }
    }

private:
    int CellOf(Vec2 local) const;

    int _walks = 0;  // picks walked since the last change
    bool _current = false;
    Rect _bounds;  // around every child's subtree
    int _columns = 1;
    int _rows = 1;
    Vec2 _cellSize{1, 1};
    std::vector<std::uint32_t> _cellStart;  // cell c lists _children[_cellStart[c] .. _cellStart[c + 1])
    std::vector<std::uint32_t> _children;
    // Working vectors of Build, kept for the next one.
    std::vector<Rect> _childBounds;
    std::vector<std::uint32_t> _filled;
};

}  // namespace ui
