#pragma once

#include "platform/ui/element.h"
#include "platform/ui/geometry.h"

#include <cstdint>
#include <vector>

namespace ui {

// One layout pass over a tree: our flexbox subset. Flow children (position relative) are laid
// along the main axis (flex-direction) with wrap, grow/shrink/basis, justify-content and
// align-items/align-self, then moved by left/top/right/bottom; absolute children are placed in
// the parent's padding box by left/top/right/bottom. Sizes are border boxes; percent sizes,
// margins and paddings refer to the parent's content width (heights to its content height),
// absolute ones to its padding box. Elements with display none keep their last rectangle.
class LayoutEngine
{
public:
    struct Change
    {
        ElementRef element;
        Rect oldRect;
    };

    explicit LayoutEngine(std::uint32_t pass) : _pass(pass) {}

    // Lays out `root` at (0, 0) with `size`, and everything inside it.
    void Run(Element& root, Vec2 size);
    // The elements whose rectangle changed and that listen for it, in tree order.
    const std::vector<Change>& changes() const { return _changes; }

private:
    struct Item;

    void SetRect(Element& element, Rect rect);
    void LayoutChildren(Element& element, float parentContentWidth);
    void LayoutFlow(Element& element, const Rect& content);
    void ResolveFlexibleLengths(std::vector<Item>& items, size_t begin, size_t end, float mainSize);
    void LayoutAbsolute(Element& child, const Rect& paddingBox, const Rect& content);
    // The content box size of `element` when sized by its content, with `maxWidth` of content
    // width available (infinite when unbounded).
    Vec2 MeasureContentBox(const Element& element, float maxWidth);
    // The border box of a child sized by its content, given its definite sizes (NaN where auto),
    // the width available to its border box and the width its percentages refer to.
    Vec2 MeasureBorderBox(const Element& child, float width, float height, float available, float reference);

    std::uint32_t _pass;
    std::vector<Change> _changes;
};

}  // namespace ui
