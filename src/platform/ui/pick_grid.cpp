#include "platform/ui/pick_grid.h"

#include "platform/ui/child_bounds.h"
#include "platform/ui/element.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

Rect Union(const Rect& a, const Rect& b)
{
    const float x = std::min(a.x, b.x);
    const float y = std::min(a.y, b.y);
    return {x, y, std::max(a.xMax(), b.xMax()) - x, std::max(a.yMax(), b.yMax()) - y};
}

// `value` as an integer within lo..hi; NaN, infinities and anything too big for an int (geometry far
// off any screen) land on the nearer end.
int ClampToInt(float value, int lo, int hi)
{
    if (!(value > lo)) {
        return lo;
    }
    return value < hi ? static_cast<int>(value) : hi;
}

// The mean width and height of the boxes that have an area and a finite size; 1 x 1 for none.
Vec2 MeanSize(const std::vector<Rect>& boxes)
{
    Vec2 sum;
    int counted = 0;
    for (const Rect& box : boxes) {
        if (box.width > 0 && box.height > 0 && std::isfinite(box.width) && std::isfinite(box.height)) {
            sum = sum + Vec2{box.width, box.height};
            ++counted;
        }
    }
    return counted > 0 ? sum / static_cast<float>(counted) : Vec2{1, 1};
}

}  // namespace

void PickGrid::Build(const Element& element)
{
    const int count = element.hierarchyChildCount();
    std::vector<Rect>& childBounds = _childBounds;
    childBounds.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        childBounds[i] = SubtreeBoundsInParent(*element.HierarchyChildAt(i)).value_or(Rect{});
        _bounds = i == 0 ? childBounds[i] : Union(_bounds, childBounds[i]);
    }
    // About one child a cell, in cells as square as the bounds allow, but no smaller than a child
    // on average: smaller cells would list every child in several, more of them the more children
    // crowd the same bounds.
    const float aspect = _bounds.height > 0 ? _bounds.width / _bounds.height : 1;
    const Vec2 child = MeanSize(childBounds);
    _columns = ClampToInt(std::min(std::ceil(std::sqrt(count * aspect)), _bounds.width / child.x), 1, 256);
    _rows = ClampToInt(std::min(std::ceil(static_cast<float>(count) / _columns), _bounds.height / child.y), 1,
                       256);
    _cellSize = {std::max(_bounds.width / _columns, 1e-3f), std::max(_bounds.height / _rows, 1e-3f)};

    // Two passes: count each cell's children, then place them, keeping child order in every cell.
    _cellStart.assign(static_cast<size_t>(_columns * _rows) + 1, 0);
    auto forEachCell = [&](const Rect& r, auto&& f) {
        const int x0 = CellOf({r.x, r.y}) % _columns;
        const int y0 = CellOf({r.x, r.y}) / _columns;
        const int x1 = CellOf({r.xMax(), r.yMax()}) % _columns;
        const int y1 = CellOf({r.xMax(), r.yMax()}) / _columns;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                f(y * _columns + x);
            }
        }
    };
    for (int i = 0; i < count; ++i) {
        forEachCell(childBounds[i], [&](int cell) { ++_cellStart[cell + 1]; });
    }
    for (size_t c = 1; c < _cellStart.size(); ++c) {
        _cellStart[c] += _cellStart[c - 1];
    }
    _children.assign(_cellStart.back(), 0);
    std::vector<std::uint32_t>& filled = _filled;
    filled.assign(_cellStart.begin(), _cellStart.end() - 1);
    for (int i = 0; i < count; ++i) {
        forEachCell(childBounds[i],
                    [&](int cell) { _children[filled[cell]++] = static_cast<std::uint32_t>(i); });
    }
    _current = true;
}

int PickGrid::CellOf(Vec2 local) const
{
    const int x = ClampToInt((local.x - _bounds.x) / _cellSize.x, 0, _columns - 1);
    const int y = ClampToInt((local.y - _bounds.y) / _cellSize.y, 0, _rows - 1);
    return y * _columns + x;
}

}  // namespace ui
