#include "platform/ui/layout_engine.h"

#include "platform/ui/panel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Sums of fractions miss a length by rounding errors: an item that fits within this still fits.
constexpr float kTolerance = 1e-3f;

bool Defined(float value)
{
    return !std::isnan(value);
}

bool Same(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Pixels of a length; NaN for auto and for a percent of an unknown reference.
float Resolve(Length length, float reference)
{
    switch (length.unit) {
        case LengthUnit::Px:
            return length.value;
        case LengthUnit::Percent:
            return Defined(reference) ? length.value * reference / 100 : kNaN;
        case LengthUnit::Auto:
            break;
    }
    return kNaN;
}

float ResolveOr(Length length, float reference, float otherwise)
{
    const float value = Resolve(length, reference);
    return Defined(value) ? value : otherwise;
}

// Browsers snap a box's edges to the nearest whole pixel, halves up. Truncation, corrected below
// zero, is much faster than std::floor without SSE4.1; beyond the range of an int nothing is on
// screen, and NaN counts as far.
void SnapEdges(float (&edges)[4])
{
    for (float& edge : edges) {
        const float half = std::max(-2e9f, std::min(2e9f, edge + 0.5f));
        const auto whole = static_cast<float>(static_cast<std::int32_t>(half));
        edge = whole > half ? whole - 1 : whole;
    }
}

float Snap(float value)
{
    float edges[4] = {value, 0, 0, 0};
    SnapEdges(edges);
    return edges[0];
}

struct Edges
{
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Percent margins and paddings refer to the parent's content width, in both axes. Auto margins
// count as 0 until the free space is known.
Edges Margins(const ComputedStyle& s, float reference)
{
    return {ResolveOr(s.marginLeft, reference, 0), ResolveOr(s.marginTop, reference, 0),
            ResolveOr(s.marginRight, reference, 0), ResolveOr(s.marginBottom, reference, 0)};
}

Edges PaddingAndBorder(const ComputedStyle& s, float reference)
{
    return {ResolveOr(s.paddingLeft, reference, 0) + s.borderLeftWidth,
            ResolveOr(s.paddingTop, reference, 0) + s.borderTopWidth,
            ResolveOr(s.paddingRight, reference, 0) + s.borderRightWidth,
            ResolveOr(s.paddingBottom, reference, 0) + s.borderBottomWidth};
}

// The size limits of a border box along one axis: min wins over max, and the box never gets
// smaller than its padding and border.
struct Limits
{
    float min = 0;
    float max = kInfinity;
    float Clamp(float value) const { return std::max(min, std::min(value, max)); }
};

Limits WidthLimits(const ComputedStyle& s, float reference, const Edges& edges)
{
    return {std::max(ResolveOr(s.minWidth, reference, 0), edges.horizontal()),
            ResolveOr(s.maxWidth, reference, kInfinity)};
}

Limits HeightLimits(const ComputedStyle& s, float reference, const Edges& edges)
{
    return {std::max(ResolveOr(s.minHeight, reference, 0), edges.vertical()),
            ResolveOr(s.maxHeight, reference, kInfinity)};
}

bool InFlow(const ComputedStyle& s)
{
    return s.display != Display::None && s.position == Position::Relative;
}

bool IsRow(FlexDirection d)
{
    return d == FlexDirection::Row || d == FlexDirection::RowReverse;
}

bool IsReverse(FlexDirection d)
{
    return d == FlexDirection::RowReverse || d == FlexDirection::ColumnReverse;
}

Align AlignOf(const ComputedStyle& child, const ComputedStyle& parent)
{
    return child.alignSelf == Align::Auto ? parent.alignItems : child.alignSelf;
}

// Where free space goes: before the first of `count` items and between two of them.
struct Spacing
{
    float offset = 0;
    float between = 0;
};

// As browsers do, the spaced modes never push what overflows out at the start: it starts at the
// start then.
Spacing Distribute(Justify justify, float free, size_t count)
{
    const auto n = static_cast<float>(count);
    switch (justify) {
        case Justify::FlexStart:
            break;
        case Justify::FlexEnd:
            return {free, 0};
        case Justify::Center:
            return {free / 2, 0};
        case Justify::SpaceBetween:
            return {0, free > 0 && count > 1 ? free / (n - 1) : 0};
        case Justify::SpaceAround:
            return free > 0 ? Spacing{free / n / 2, free / n} : Spacing{};
        case Justify::SpaceEvenly:
            return free > 0 ? Spacing{free / (n + 1), free / (n + 1)} : Spacing{};
    }
    return {};
}

// The gaps between items along a line and between lines, by the container's content box sizes
// (NaN while unknown: percent gaps are 0 then).
struct Gaps
{
    float main = 0;
    float cross = 0;
};

Gaps GapsOf(const ComputedStyle& s, float width, float height)
{
    const float column = ResolveOr(s.columnGap, width, 0);
    const float row = ResolveOr(s.rowGap, height, 0);
    return IsRow(s.flexDirection) ? Gaps{column, row} : Gaps{row, column};
}

// Lines share the cross size as items share a line, stretch aside.
Justify LinesLikeItems(AlignContent align)
{
    switch (align) {
        case AlignContent::FlexEnd:
            return Justify::FlexEnd;
        case AlignContent::Center:
            return Justify::Center;
        case AlignContent::SpaceBetween:
            return Justify::SpaceBetween;
        case AlignContent::SpaceAround:
            return Justify::SpaceAround;
        case AlignContent::SpaceEvenly:
            return Justify::SpaceEvenly;
        case AlignContent::FlexStart:
        case AlignContent::Stretch:
            break;
    }
    return Justify::FlexStart;
}

// The start of an absolutely placed box along one axis, in its parent's border box, from its
// insets; NaN when it has neither.
struct AbsoluteAxis
{
    float start;  // insets, NaN when auto
    float end;
    float marginStart;
    float marginEnd;
    bool autoStart;
    bool autoEnd;
    float size;
};

inline float AbsoluteStart(const AbsoluteAxis& a, float paddingStart, float paddingSize)
{
    if (Defined(a.start) && Defined(a.end)) {
        // Auto margins take what the insets leave; two of them centre the box, never before the start.
        const float free = paddingSize - a.start - a.end - a.size - a.marginStart - a.marginEnd;
        float margin = a.marginStart;
        if (a.autoStart && a.autoEnd) {
            margin += std::max(0.0f, free / 2);
        } else if (a.autoStart) {
            margin += free;
        }
        return paddingStart + a.start + margin;
    }
    if (Defined(a.start)) {
        return paddingStart + a.start + a.marginStart;
    }
    if (Defined(a.end)) {
        return paddingStart + paddingSize - a.end - a.marginEnd - a.size;
    }
    return kNaN;
}

// Where a container's alignment puts a sole item along one axis, in the `free` space its content
// box leaves: an absolute box without insets stands there.
float StaticOffset(const ComputedStyle& container, const ComputedStyle& box, bool mainAxis, float free)
{
    if (mainAxis) {
        const float offset = Distribute(container.justifyContent, free, 1).offset;
        return IsReverse(container.flexDirection) ? free - offset : offset;
    }
    switch (AlignOf(box, container)) {
        case Align::FlexEnd:
            return free;
        case Align::Center:
            return free / 2;
        default:
            return 0;
    }
}

// An item's margins along one axis, in the order of its container's flow.
struct ItemMargins
{
    float start = 0;
    float end = 0;
    bool autoStart = false;  // auto margins take free space
    bool autoEnd = false;
};

}  // namespace

// A flow child while its container is laid out; "main" and "cross" follow the container's
// direction, "start" and "end" its flow (the right is the start of a row-reverse).
struct LayoutEngine::Item
{
    Element* element = nullptr;
    const ComputedStyle* style = nullptr;
    ItemMargins main;  // along the main axis
    ItemMargins crossMargins;
    Limits mainLimits;
    Limits crossLimits;
    float width = kNaN;  // definite border box sizes (its style's, or the stretch of a single line)
    float height = kNaN;
    Align align = Align::Stretch;
    bool stretch = false;  // takes its line's cross size
    bool sized = false;    // its basis is a size of its own, not its content's
    float base = 0;
    float measuredCross = kNaN;  // the cross size measured along with `base`
    float hypothetical = 0;
    float target = 0;
    float cross = 0;
    bool frozen = false;
    float clamping = 0;  // how much the limits moved the last target
    float mainPos = 0;
    float crossPos = 0;

    float marginMain() const { return main.start + main.end; }
    float marginCross() const { return crossMargins.start + crossMargins.end; }
    float factor(bool growing) const { return growing ? style->flexGrow : style->flexShrink; }
};

struct LayoutEngine::Line
{
    size_t begin = 0;
    size_t end = 0;
    float cross = 0;  // its cross size
    float start = 0;  // its place along the cross axis
};

// A container's content box and how its sizes are known.
struct LayoutEngine::Space
{
    float width;          // definite, or NaN: from the content, at most `maxWidth`
    float height;         // definite, or NaN: from the content
    float maxWidth;       // infinite for the content's widest
    float percentHeight;  // what percent heights inside refer to; NaN: they count as auto
};

// Where a container that places its children stands.
struct LayoutEngine::Placement
{
    Vec2 origin;   // its border box on the panel, before rounding
    Vec2 snapped;  // the same, rounded
    Vec2 content;  // its content box in its border box
};

LayoutEngine::LayoutEngine() = default;

LayoutEngine::~LayoutEngine() = default;

LayoutEngine::Changes LayoutEngine::Run(Element& root, Vec2 size, std::uint32_t pass, bool everything)
{
    Changes changes = _changeLists.Borrow();
    _changes = &*changes;
    _pass = pass;
    _everything = everything;
    _depth = 0;
    SetRect(root, {0, 0, size.x, size.y}, {}, true);
    LayoutChildren(root, {0, 0}, size.x);
    _changes = nullptr;
    return changes;
}

void LayoutEngine::SetRect(Element& element, const Rect& exact, const Placement& parent, bool heightDefinite)
{
    Element::LayoutScratch& scratch = element._scratch;
    scratch.heightDefinite = heightDefinite;
    if (scratch.exact == exact && scratch.parentOrigin == parent.origin) {
        return;  // the rounded box is as it was
    }
    scratch.exact = exact;
    scratch.parentOrigin = parent.origin;
    const float left = parent.origin.x + exact.x;
    const float top = parent.origin.y + exact.y;
    float edges[4] = {left, top, left + exact.width, top + exact.height};
    SnapEdges(edges);
    const Rect rect{edges[0] - parent.snapped.x, edges[1] - parent.snapped.y, edges[2] - edges[0],
                    edges[3] - edges[1]};
    if (element._layout == rect) {
        return;
    }
    if (element.HasCallbacks(EventType::GeometryChanged)) {
        _changes->push_back({ElementRef(&element), element._layout});
    }
    element._layout = rect;
    if (element._panel) {
        element._panel->GeometryChangedIn(element._parent);
    }
}

void LayoutEngine::LayoutChildren(Element& element, Vec2 origin, float parentContentWidth)
{
    // Nothing inside changed and the box stands as it stood: the children's places hold (the
    // pins while the drawer's texts change).
    const Element::LayoutScratch::ChildrenInputs inputs{element._scratch.exact, origin, parentContentWidth,
                                                        element._scratch.heightDefinite};
    const bool unchanged = !_everything && !element._layoutDirty && element._scratch.children == inputs;
    element._layoutDirty = false;
    if (unchanged || element._children.empty()) {
        return;
    }
    element._scratch.children = inputs;
    const ComputedStyle& s = element.computedStyle();
    const Rect& box = element._scratch.exact;
    const Edges edges = PaddingAndBorder(s, parentContentWidth);
    const Rect content{edges.left, edges.top, std::max(0.0f, box.width - edges.horizontal()),
                       std::max(0.0f, box.height - edges.vertical())};
    const Rect paddingBox{s.borderLeftWidth, s.borderTopWidth,
                          std::max(0.0f, box.width - s.borderLeftWidth - s.borderRightWidth),
                          std::max(0.0f, box.height - s.borderTopWidth - s.borderBottomWidth)};
    const Placement placement{origin, {Snap(origin.x), Snap(origin.y)}, {content.x, content.y}};
    Flow(element,
         {content.width, content.height, content.width,
          element._scratch.heightDefinite ? content.height : kNaN},
         &placement);
    for (auto& child : element._children) {
        const ComputedStyle& cs = child->computedStyle();
        if (cs.display == Display::None) {
            continue;
        }
        const bool absolute = cs.position == Position::Absolute;
        if (absolute) {
            LayoutAbsolute(*child, cs, s, paddingBox, content, placement);
        }
        LayoutChildren(*child, origin + child->_scratch.exact.position(),
                       absolute ? paddingBox.width : content.width);
    }
}

void LayoutEngine::MakeItems(const Element& element, const Space& space, Scratch& scratch)
{
    const ComputedStyle& s = element.computedStyle();
    const bool row = IsRow(s.flexDirection);
    const bool reverse = IsReverse(s.flexDirection);
    const bool wrap = s.flexWrap == FlexWrap::Wrap;
    const float mainSize = row ? space.width : space.height;
    const float crossSize = row ? space.height : space.width;
    // Percent widths count as auto while the width comes from the content.
    const float percentWidth = space.width;
    for (const auto& child : element._children) {
        const ComputedStyle& cs = child->computedStyle();
        if (!InFlow(cs)) {
            continue;
        }
        Item item;
        item.element = child.get();
        item.style = &cs;
        const Edges margin = Margins(cs, percentWidth);
        const Edges edges = PaddingAndBorder(cs, percentWidth);
        const Limits widthLimits = WidthLimits(cs, percentWidth, edges);
        const Limits heightLimits = HeightLimits(cs, space.percentHeight, edges);
        item.width = Resolve(cs.width, percentWidth);
        item.height = Resolve(cs.height, space.percentHeight);
        item.align = AlignOf(cs, s);
        // Margins in the order of the flow: a reversed axis starts at its right or bottom.
        const ItemMargins horizontal{margin.left, margin.right, cs.marginLeft.IsAuto(),
                                     cs.marginRight.IsAuto()};
        const ItemMargins vertical{margin.top, margin.bottom, cs.marginTop.IsAuto(),
                                   cs.marginBottom.IsAuto()};
        item.main = row ? horizontal : vertical;
        item.crossMargins = row ? vertical : horizontal;
        if (reverse) {
            std::swap(item.main.start, item.main.end);
            std::swap(item.main.autoStart, item.main.autoEnd);
        }
        item.mainLimits = row ? widthLimits : heightLimits;
        item.crossLimits = row ? heightLimits : widthLimits;
        float& cross = row ? item.height : item.width;
        // Auto margins across take the free space instead of stretching.
        item.stretch = item.align == Align::Stretch && !Defined(cross) && !item.crossMargins.autoStart &&
                       !item.crossMargins.autoEnd;
        // A stretched item of a single line of known cross size gets it now, so that its content
        // is measured at the size it will have.
        if (item.stretch && !wrap && Defined(crossSize)) {
            cross = item.crossLimits.Clamp(crossSize - item.marginCross());
        }
        const float basis = Resolve(cs.flexBasis, mainSize);
        const float main = row ? item.width : item.height;
        item.sized = Defined(basis) || Defined(main);
        if (Defined(basis)) {
            item.base = basis;
        } else if (Defined(main)) {
            item.base = main;
        } else {
            // Along a row the content is as wide as it wants; down a column it fits across.
            const float available =
                row ? kInfinity : (Defined(crossSize) ? crossSize : space.maxWidth) - item.marginCross();
            const Vec2 measured = MeasureBorderBox(*child, item.width, item.height, available, percentWidth,
                                                   space.percentHeight);
            item.base = row ? measured.x : measured.y;
            item.measuredCross = item.crossLimits.Clamp(row ? measured.y : measured.x);
        }
        item.hypothetical = item.mainLimits.Clamp(item.base);
        scratch.items.push_back(item);
    }
}

Vec2 LayoutEngine::Flow(const Element& element, const Space& space, const Placement* placement)
{
    if (_depth == _scratch.size()) {
        _scratch.emplace_back();
    }
    Scratch& scratch = _scratch[_depth++];
    struct Leave
    {
        size_t& depth;
        ~Leave() { --depth; }
    } leave{_depth};
    scratch.items.clear();
    scratch.lines.clear();
    MakeItems(element, space, scratch);
    std::vector<Item>& items = scratch.items;
    std::vector<Line>& lines = scratch.lines;
    if (items.empty()) {
        return {Defined(space.width) ? space.width : 0, Defined(space.height) ? space.height : 0};
    }

    const ComputedStyle& s = element.computedStyle();
    const bool row = IsRow(s.flexDirection);
    const bool wrap = s.flexWrap == FlexWrap::Wrap;
    const Gaps gaps = GapsOf(s, space.width, space.percentHeight);
    const float crossSize = row ? space.height : space.width;
    float mainSize = row ? space.width : space.height;
    if (!Defined(mainSize)) {
        mainSize = ContentMainSize(items, row, wrap, gaps.main, space.maxWidth);
    }
    BreakLines(scratch, wrap, mainSize, gaps.main);

    // Each line's main sizes, then the cross sizes at them.
    float linesCross = gaps.cross * static_cast<float>(lines.size() - 1);
    for (Line& line : lines) {
        ResolveFlexibleLengths(items, line.begin, line.end,
                               mainSize - gaps.main * static_cast<float>(line.end - line.begin - 1));
        for (size_t i = line.begin; i < line.end; ++i) {
            Item& item = items[i];
            item.cross = CrossSize(item, row, space);
            line.cross = std::max(line.cross, item.cross + item.marginCross());
        }
        linesCross += line.cross;
    }
    if (!wrap && Defined(crossSize)) {
        linesCross = lines.front().cross = crossSize;
    }
    if (placement) {
        PlaceItems(element, scratch, space, mainSize, linesCross, *placement);
        return {space.width, space.height};
    }
    const float cross = Defined(crossSize) ? crossSize : linesCross;
    return row ? Vec2{mainSize, cross} : Vec2{cross, mainSize};
}

float LayoutEngine::ContentMainSize(const std::vector<Item>& items, bool row, bool wrap, float gap,
                                    float maxWidth)
{
    // A column is as tall as its items; a row as wide as its items want, within the width
    // available but never narrower than what cannot shrink.
    float wanted = gap * static_cast<float>(items.size() - 1);
    float needed = wrap ? 0 : wanted;
    for (const Item& item : items) {
        wanted += item.hypothetical + item.marginMain();
        const bool firm = item.sized || item.style->flexShrink == 0;
        const float least = (firm ? item.hypothetical : item.mainLimits.min) + item.marginMain();
        needed = wrap ? std::max(needed, least) : needed + least;
    }
    return row ? std::min(wanted, std::max(needed, maxWidth)) : wanted;
}

void LayoutEngine::BreakLines(Scratch& scratch, bool wrap, float mainSize, float gap)
{
    const std::vector<Item>& items = scratch.items;
    size_t first = 0;
    float used = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const float outer = items[i].hypothetical + items[i].marginMain();
        const float withItem = i > first ? used + gap + outer : outer;
        if (wrap && i > first && withItem > mainSize + kTolerance) {
            scratch.lines.push_back({first, i});
            first = i;
            used = outer;
        } else {
            used = withItem;
        }
    }
    scratch.lines.push_back({first, items.size()});
}

float LayoutEngine::CrossSize(const Item& item, bool row, const Space& space)
{
    const float definite = row ? item.height : item.width;
    if (Defined(definite)) {
        return item.crossLimits.Clamp(definite);
    }
    if (Defined(item.measuredCross) && item.target == item.base) {
        return item.measuredCross;
    }
    if (row) {
        return item.crossLimits.Clamp(
            MeasureBorderBox(*item.element, item.target, kNaN, item.target, space.width, space.percentHeight)
                .y);
    }
    const float available = (Defined(space.width) ? space.width : space.maxWidth) - item.marginCross();
    return item.crossLimits.Clamp(
        MeasureBorderBox(*item.element, kNaN, item.target, available, space.width, space.percentHeight).x);
}

void LayoutEngine::PlaceItems(const Element& element, Scratch& scratch, const Space& space, float mainSize,
                              float linesCross, const Placement& placement)
{
    const ComputedStyle& s = element.computedStyle();
    const bool row = IsRow(s.flexDirection);
    const Gaps gaps = GapsOf(s, space.width, space.percentHeight);
    // Across: align-content shares what the lines leave of a wrapping container.
    Spacing spacing;
    const float free = (row ? space.height : space.width) - linesCross;
    if (s.flexWrap == FlexWrap::Wrap && s.alignContent == AlignContent::Stretch && free > 0) {
        for (Line& line : scratch.lines) {
            line.cross += free / static_cast<float>(scratch.lines.size());
        }
    } else if (s.flexWrap == FlexWrap::Wrap) {
        spacing = Distribute(LinesLikeItems(s.alignContent), free, scratch.lines.size());
    }
    float lineStart = spacing.offset;
    for (Line& line : scratch.lines) {
        line.start = lineStart;
        lineStart += line.cross + gaps.cross + spacing.between;
        PlaceLine(element, scratch.items, line, mainSize, gaps.main);
    }

    const bool reverse = IsReverse(s.flexDirection);
    const Vec2 content = placement.content;
    for (const Item& item : scratch.items) {
        const float mainPos = reverse ? mainSize - item.mainPos - item.target : item.mainPos;
        Rect rect = row ? Rect{content.x + mainPos, content.y + item.crossPos, item.target, item.cross}
                        : Rect{content.x + item.crossPos, content.y + mainPos, item.cross, item.target};
        // Relative offsets move the box without moving its neighbours.
        const ComputedStyle& cs = *item.style;
        const float left = Resolve(cs.left, space.width);
        const float right = Resolve(cs.right, space.width);
        const float top = Resolve(cs.top, space.percentHeight);
        const float bottom = Resolve(cs.bottom, space.percentHeight);
        rect.x += Defined(left) ? left : Defined(right) ? -right : 0;
        rect.y += Defined(top) ? top : Defined(bottom) ? -bottom : 0;
        // Percent heights inside may refer to a height that is the item's own, its stretch in a
        // row, or what a column of definite height gave it.
        const bool heightDefinite =
            Defined(item.height) || (row ? item.stretch : Defined(space.percentHeight));
        SetRect(*item.element, rect, placement, heightDefinite);
    }
}

void LayoutEngine::PlaceLine(const Element& element, std::vector<Item>& items, const Line& line,
                             float mainSize, float mainGap)
{
    // Along the main axis: auto margins take the free space, or else justify-content shares it.
    const auto count = line.end - line.begin;
    float free = mainSize - mainGap * static_cast<float>(count - 1);
    int autoMargins = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
        free -= items[i].target + items[i].marginMain();
        autoMargins += int(items[i].main.autoStart) + int(items[i].main.autoEnd);
    }
    Spacing spacing;
    float autoMargin = 0;
    if (autoMargins > 0) {
        autoMargin = std::max(0.0f, free) / static_cast<float>(autoMargins);
    } else {
        spacing = Distribute(element.computedStyle().justifyContent, free, count);
    }
    float position = spacing.offset;
    for (size_t i = line.begin; i < line.end; ++i) {
        Item& item = items[i];
        position += item.main.start + (item.main.autoStart ? autoMargin : 0);
        item.mainPos = position;
        position +=
            item.target + item.main.end + (item.main.autoEnd ? autoMargin : 0) + mainGap + spacing.between;
        // Across: stretch, auto margins, or align-self in the line.
        if (item.stretch) {
            item.cross = item.crossLimits.Clamp(line.cross - item.marginCross());
        }
        const float room = line.cross - item.cross - item.marginCross();
        float along = 0;
        if (item.crossMargins.autoStart || item.crossMargins.autoEnd) {
            along = room <= 0 || !item.crossMargins.autoStart ? 0
                    : item.crossMargins.autoEnd               ? room / 2
                                                              : room;
        } else if (item.align == Align::FlexEnd) {
            along = room;
        } else if (item.align == Align::Center) {
            along = room / 2;
        }
        item.crossPos = line.start + item.crossMargins.start + along;
    }
}

void LayoutEngine::ResolveFlexibleLengths(std::vector<Item>& items, size_t begin, size_t end, float mainSize)
{
    float used = 0;
    for (size_t i = begin; i < end; ++i) {
        used += items[i].hypothetical + items[i].marginMain();
    }
    const bool growing = used < mainSize;
    auto freeSpace = [&] {
        float free = mainSize;
        for (size_t i = begin; i < end; ++i) {
            const Item& item = items[i];
            free -= (item.frozen ? item.target : item.base) + item.marginMain();
        }
        return free;
    };
    for (size_t i = begin; i < end; ++i) {
        Item& item = items[i];
        item.frozen = item.factor(growing) == 0 || (growing && item.base > item.hypothetical) ||
                      (!growing && item.base < item.hypothetical);
        item.target = item.hypothetical;
    }
    const float initialFree = freeSpace();
    // Each round freezes at least one item, so there are at most as many rounds as items.
    for (size_t round = begin; round <= end; ++round) {
        float factors = 0;
        float scaledShrink = 0;
        for (size_t i = begin; i < end; ++i) {
            if (!items[i].frozen) {
                factors += items[i].factor(growing);
                scaledShrink += items[i].style->flexShrink * items[i].base;
            }
        }
        if (factors == 0) {
            break;
        }
        float free = freeSpace();
        if (factors < 1 && std::abs(initialFree * factors) < std::abs(free)) {
            free = initialFree * factors;
        }
        float violation = 0;
        for (size_t i = begin; i < end; ++i) {
            Item& item = items[i];
            if (item.frozen) {
                continue;
            }
            float size = item.base;
            if (growing) {
                size += free * item.style->flexGrow / factors;
            } else if (scaledShrink > 0) {
                size -= std::abs(free) * item.style->flexShrink * item.base / scaledShrink;
            }
            item.target = item.mainLimits.Clamp(size);
            item.clamping = item.target - size;
            violation += item.clamping;
        }
        // Nothing clamped: done. Otherwise the items clamped the way of the total keep their size
        // and the others share the space again.
        for (size_t i = begin; i < end; ++i) {
            Item& item = items[i];
            if (!item.frozen && (std::abs(violation) < 1e-4f || (violation > 0 && item.clamping > 0) ||
                                 (violation < 0 && item.clamping < 0))) {
                item.frozen = true;
            }
        }
    }
}

void LayoutEngine::LayoutAbsolute(Element& child, const ComputedStyle& cs, const ComputedStyle& s,
                                  const Rect& paddingBox, const Rect& content, const Placement& placement)
{
    const Edges margin = Margins(cs, paddingBox.width);
    const Edges edges = PaddingAndBorder(cs, paddingBox.width);
    const float left = Resolve(cs.left, paddingBox.width);
    const float right = Resolve(cs.right, paddingBox.width);
    const float top = Resolve(cs.top, paddingBox.height);
    const float bottom = Resolve(cs.bottom, paddingBox.height);
    float width = Resolve(cs.width, paddingBox.width);
    float height = Resolve(cs.height, paddingBox.height);
    if (!Defined(width) && Defined(left) && Defined(right)) {
        width = paddingBox.width - left - right - margin.horizontal();
    }
    if (!Defined(height) && Defined(top) && Defined(bottom)) {
        height = paddingBox.height - top - bottom - margin.vertical();
    }
    const bool heightDefinite = Defined(height);
    if (!Defined(width) || !Defined(height)) {
        const float available = paddingBox.width - margin.horizontal() - (Defined(left) ? left : 0) -
                                (Defined(right) ? right : 0);
        const Vec2 measured =
            MeasureBorderBox(child, width, height, available, paddingBox.width, paddingBox.height);
        width = Defined(width) ? width : measured.x;
        height = Defined(height) ? height : measured.y;
    }
    width = WidthLimits(cs, paddingBox.width, edges).Clamp(width);
    height = HeightLimits(cs, paddingBox.height, edges).Clamp(height);

    const bool row = IsRow(s.flexDirection);
    float x = AbsoluteStart(
        {left, right, margin.left, margin.right, cs.marginLeft.IsAuto(), cs.marginRight.IsAuto(), width},
        paddingBox.x, paddingBox.width);
    if (!Defined(x)) {
        x = content.x + margin.left + StaticOffset(s, cs, row, content.width - width - margin.horizontal());
    }
    float y = AbsoluteStart(
        {top, bottom, margin.top, margin.bottom, cs.marginTop.IsAuto(), cs.marginBottom.IsAuto(), height},
        paddingBox.y, paddingBox.height);
    if (!Defined(y)) {
        y = content.y + margin.top + StaticOffset(s, cs, !row, content.height - height - margin.vertical());
    }
    SetRect(child, {x, y, width, height}, placement, heightDefinite);
}

Vec2 LayoutEngine::MeasureBorderBox(const Element& child, float width, float height, float available,
                                    float percentWidth, float percentHeight)
{
    const ComputedStyle& cs = child.computedStyle();
    const Edges edges = PaddingAndBorder(cs, percentWidth);
    const Limits widthLimits = WidthLimits(cs, percentWidth, edges);
    const Limits heightLimits = HeightLimits(cs, percentHeight, edges);
    if (Defined(width)) {
        width = widthLimits.Clamp(width);
    }
    if (Defined(height)) {
        height = heightLimits.Clamp(height);
    }
    if (Defined(width) && Defined(height)) {
        return {width, height};
    }
    const float contentHeight = Defined(height) ? std::max(0.0f, height - edges.vertical()) : kNaN;
    Space space{kNaN, contentHeight, 0, contentHeight};
    auto atWidth = [&](float borderWidth) {
        space.width = space.maxWidth = std::max(0.0f, borderWidth - edges.horizontal());
    };
    if (Defined(width)) {
        atWidth(width);
    } else {
        space.maxWidth = std::max(0.0f, std::min(available, widthLimits.max) - edges.horizontal());
    }
    Vec2 content = MeasureContentBox(child, space);
    const float natural = Defined(width) ? width : content.x + edges.horizontal();
    if (!Defined(width) && widthLimits.Clamp(natural) != natural) {
        // The limits move the width: the content is laid out at the width it gets.
        atWidth(widthLimits.Clamp(natural));
        content = MeasureContentBox(child, space);
    }
    return {natural, Defined(height) ? height : content.y + edges.vertical()};
}

Vec2 LayoutEngine::MeasureContentBox(const Element& element, const Space& space)
{
    auto& measures = element._scratch.measures;
    if (!measures) {
        measures = std::make_unique<Element::LayoutScratch::Measures>();
    }
    const float key[4] = {space.width, space.height, space.maxWidth, space.percentHeight};
    for (const auto& measure : measures->entries) {
        if (measure.pass == _pass && Same(measure.key[0], key[0]) && Same(measure.key[1], key[1]) &&
            Same(measure.key[2], key[2]) && Same(measure.key[3], key[3])) {
            return measure.size;
        }
    }
    Vec2 size;
    if (auto own = element.MeasureContent(Defined(space.width) ? space.width : space.maxWidth)) {
        // Whole pixels, as browsers size text: rounding the box to pixels then never cuts it.
        size = {std::ceil(own->x - kTolerance), std::ceil(own->y - kTolerance)};
    } else {
        size = Flow(element, space, nullptr);
    }
    auto& slot = measures->entries[measures->next];
    measures->next = static_cast<std::uint8_t>((measures->next + 1) % measures->entries.size());
    slot.pass = _pass;
    std::copy(key, key + 4, slot.key);
    slot.size = size;
    return size;
}

}  // namespace ui
