#pragma once

#include "platform/ui/element.h"
#include "platform/ui/geometry.h"
#include "platform/ui/scratch_vectors.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace ui {

// One layout pass over a tree: our flexbox subset, as browsers lay it out. Flow children
// (position relative) are laid along the main axis (flex-direction) with wrap, gaps,
// grow/shrink/basis, min/max sizes, justify-content, auto margins, align-content and
// align-items/align-self, then moved by left/top/right/bottom. Absolute children are placed in
// the parent's padding box by left/top/right/bottom; on an axis with neither inset they stand
// where the parent's alignment puts a sole item. Sizes are border boxes; percent widths,
// margins and paddings refer to the parent's content width, percent heights to its content
// height where that is definite (they count as auto where a size comes from the content);
// absolute ones to its padding box. Edges are rounded to whole pixels of the panel and sizes
// are the differences of rounded edges, so neighbours never gap or overlap. Elements with
// display none keep their last rectangle.
class LayoutEngine
{
public:
    struct Change
    {
        ElementRef element;
        Rect oldRect;
    };

    // Kept from pass to pass, so that a pass allocates only while its working vectors grow.
    LayoutEngine();
    ~LayoutEngine();
    LayoutEngine(const LayoutEngine&) = delete;
    LayoutEngine& operator=(const LayoutEngine&) = delete;

    using Changes = ScratchVectors<Change>::Lease;
    // Pass number `pass` (measures cached in elements count within one pass): lays out `root` at
    // (0, 0) with `size`, and everything inside it that changed (see Element::_layoutDirty) or
    // stands in a box that changed; with `everything`, all of it. Gives the elements whose
    // rectangle changed and that listen for it, in tree order, lent until the lease ends.
    Changes Run(Element& root, Vec2 size, std::uint32_t pass, bool everything = false);

private:
    struct Item;
    struct Line;
    struct Space;
    struct Placement;
    // The items and lines of one container; one per depth of the containers being laid out.
    struct Scratch
    {
        std::vector<Item> items;
        std::vector<Line> lines;
    };

    // Sets the rectangle rounded to pixels; `exact` is in the parent's border box.
    void SetRect(Element& element, const Rect& exact, const Placement& parent, bool heightDefinite);
    void LayoutChildren(Element& element, Vec2 origin, float parentContentWidth);
    // Places an absolute child (of style `cs`) of a parent of style `parent`.
    void LayoutAbsolute(Element& child, const ComputedStyle& cs, const ComputedStyle& parent,
                        const Rect& paddingBox, const Rect& content, const Placement& placement);
    // Lays the flow children of `element` out in `space` and returns the content size they
    // give it; with `placement`, also sets their rectangles.
    Vec2 Flow(const Element& element, const Space& space, const Placement* placement);
    void MakeItems(const Element& element, const Space& space, Scratch& scratch);
    // The main size of a container sized by its items.
    static float ContentMainSize(const std::vector<Item>& items, bool row, bool wrap, float gap,
                                 float maxWidth);
    static void BreakLines(Scratch& scratch, bool wrap, float mainSize, float gap);
    // An item's cross size at its main size, before stretching.
    float CrossSize(const Item& item, bool row, const Space& space);
    // Shares the cross size among the lines, and places every item.
    void PlaceItems(const Element& element, Scratch& scratch, const Space& space, float mainSize,
                    float linesCross, const Placement& placement);
    void ResolveFlexibleLengths(std::vector<Item>& items, size_t begin, size_t end, float mainSize);
    void PlaceLine(const Element& element, std::vector<Item>& items, const Line& line, float mainSize,
                   float mainGap);
    // The content box size of `element` sized by its content in `space`, cached for the pass.
    Vec2 MeasureContentBox(const Element& element, const Space& space);
    // The border box of a child sized by its content, given its definite sizes (NaN where auto),
    // the width available to its border box, and what its percentages refer to. Sizes from the
    // content are before min and max sizes; the content is laid out at the width they give.
    Vec2 MeasureBorderBox(const Element& child, float width, float height, float available,
                          float percentWidth, float percentHeight);

    std::uint32_t _pass = 0;
    bool _everything = false;
    ScratchVectors<Change> _changeLists;      // a geometry handler may start another pass
    std::vector<Change>* _changes = nullptr;  // of the pass under way
    std::deque<Scratch> _scratch;             // a deque: adding a depth moves no other
    size_t _depth = 0;
};

}  // namespace ui
