#include "platform/ui/layout_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool Defined(float value)
{
    return !std::isnan(value);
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

struct Edges
{
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Percent margins and paddings refer to the parent's content width, in both axes.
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

}  // namespace

// A flow child while its line is laid out; "main" and "cross" follow the parent's direction.
struct LayoutEngine::Item
{
    Element* element = nullptr;
    const ComputedStyle* style = nullptr;
    Edges margin;
    float marginMainStart = 0;
    float marginMainEnd = 0;
    float marginCrossStart = 0;
    float marginCrossEnd = 0;
    Limits mainLimits;
    Limits crossLimits;
    float definiteCross = kNaN;  // the cross size the item's style sets
    Align align = Align::Stretch;
    float base = 0;
    float hypothetical = 0;
    float target = 0;
    float cross = 0;
    bool frozen = false;
    float clamping = 0;  // how much the limits moved the last target
    float mainPos = 0;
    float crossPos = 0;

    float marginMain() const { return marginMainStart + marginMainEnd; }
    float marginCross() const { return marginCrossStart + marginCrossEnd; }
    float factor(bool growing) const { return growing ? style->flexGrow : style->flexShrink; }
};

void LayoutEngine::Run(Element& root, Vec2 size)
{
    _changes.clear();
    SetRect(root, {0, 0, size.x, size.y});
    LayoutChildren(root, size.x);
}

void LayoutEngine::SetRect(Element& element, Rect rect)
{
    if (element._layout == rect) {
        return;
    }
    if (element.HasCallbacks(EventType::GeometryChanged)) {
        _changes.push_back({ElementRef(&element), element._layout});
    }
    element._layout = rect;
}

void LayoutEngine::LayoutChildren(Element& element, float parentContentWidth)
{
    if (element._children.empty()) {
        return;
    }
    const ComputedStyle& s = element.computedStyle();
    const Rect& box = element._layout;
    const Edges edges = PaddingAndBorder(s, parentContentWidth);
    const Rect content{edges.left, edges.top, std::max(0.0f, box.width - edges.horizontal()),
                       std::max(0.0f, box.height - edges.vertical())};
    const Rect paddingBox{s.borderLeftWidth, s.borderTopWidth,
                          std::max(0.0f, box.width - s.borderLeftWidth - s.borderRightWidth),
                          std::max(0.0f, box.height - s.borderTopWidth - s.borderBottomWidth)};
    LayoutFlow(element, content);
    for (auto& child : element._children) {
        const ComputedStyle& cs = child->computedStyle();
        if (cs.display != Display::None && cs.position == Position::Absolute) {
            LayoutAbsolute(*child, paddingBox, content);
        }
    }
    for (auto& child : element._children) {
        if (child->computedStyle().display != Display::None) {
            LayoutChildren(*child, child->computedStyle().position == Position::Absolute ? paddingBox.width
                                                                                         : content.width);
        }
    }
}

void LayoutEngine::LayoutFlow(Element& element, const Rect& content)
{
    const ComputedStyle& s = element.computedStyle();
    const bool row = IsRow(s.flexDirection);
    const bool wrap = s.flexWrap == FlexWrap::Wrap;
    const float mainSize = row ? content.width : content.height;
    const float crossSize = row ? content.height : content.width;

    std::vector<Item> items;
    for (auto& child : element._children) {
        const ComputedStyle& cs = child->computedStyle();
        if (!InFlow(cs)) {
            continue;
        }
        Item item;
        item.element = child.get();
        item.style = &cs;
        item.margin = Margins(cs, content.width);
        const Edges edges = PaddingAndBorder(cs, content.width);
        const Limits widthLimits = WidthLimits(cs, content.width, edges);
        const Limits heightLimits = HeightLimits(cs, content.height, edges);
        float width = Resolve(cs.width, content.width);
        float height = Resolve(cs.height, content.height);
        item.align = cs.alignSelf == Align::Auto ? s.alignItems : cs.alignSelf;
        // A stretched item of a single line gets its cross size now, so that its content is
        // measured at the width it will have.
        const float stretched = crossSize - (row ? item.margin.vertical() : item.margin.horizontal());
        if (item.align == Align::Stretch && !wrap) {
            if (row && !Defined(height)) {
                height = heightLimits.Clamp(stretched);
            } else if (!row && !Defined(width)) {
                width = widthLimits.Clamp(stretched);
            }
        }
        if (row) {
            item.marginMainStart = item.margin.left;
            item.marginMainEnd = item.margin.right;
            item.marginCrossStart = item.margin.top;
            item.marginCrossEnd = item.margin.bottom;
            item.mainLimits = widthLimits;
            item.crossLimits = heightLimits;
            item.definiteCross = height;
        } else {
            item.marginMainStart = item.margin.top;
            item.marginMainEnd = item.margin.bottom;
            item.marginCrossStart = item.margin.left;
            item.marginCrossEnd = item.margin.right;
            item.mainLimits = heightLimits;
            item.crossLimits = widthLimits;
            item.definiteCross = width;
        }
        const float definiteMain = row ? width : height;
        if (!cs.flexBasis.IsAuto() && Defined(Resolve(cs.flexBasis, mainSize))) {
            item.base = Resolve(cs.flexBasis, mainSize);
        } else if (Defined(definiteMain)) {
            item.base = definiteMain;
        } else {
            const Vec2 measured = MeasureBorderBox(*child, width, height,
                                                   content.width - item.margin.horizontal(), content.width);
            item.base = row ? measured.x : measured.y;
        }
        item.hypothetical = item.mainLimits.Clamp(item.base);
        items.push_back(item);
    }
    if (items.empty()) {
        return;
    }

    // Lines: one, or as many as wrapping needs.
    std::vector<std::pair<size_t, size_t>> lines;
    size_t first = 0;
    float used = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const float outer = items[i].hypothetical + items[i].marginMain();
        if (wrap && i > first && used + outer > mainSize) {
            lines.emplace_back(first, i);
            first = i;
            used = 0;
        }
        used += outer;
    }
    lines.emplace_back(first, items.size());

    float lineStart = 0;
    for (const auto& [begin, end] : lines) {
        ResolveFlexibleLengths(items, begin, end, mainSize);
        // Cross sizes at the final main sizes.
        float lineCross = 0;
        for (size_t i = begin; i < end; ++i) {
            Item& item = items[i];
            if (Defined(item.definiteCross)) {
                item.cross = item.crossLimits.Clamp(item.definiteCross);
            } else {
                const Vec2 measured =
                    row ? MeasureBorderBox(*item.element, item.target, kNaN,
                                           content.width - item.margin.horizontal(), content.width)
                        : MeasureBorderBox(*item.element, kNaN, item.target,
                                           content.width - item.margin.horizontal(), content.width);
                item.cross = item.crossLimits.Clamp(row ? measured.y : measured.x);
            }
            lineCross = std::max(lineCross, item.cross + item.marginCross());
        }
        if (lines.size() == 1) {
            lineCross = crossSize;
        }
        // Along the main axis: justify-content.
        float free = mainSize;
        for (size_t i = begin; i < end; ++i) {
            free -= items[i].target + items[i].marginMain();
        }
        const auto count = static_cast<float>(end - begin);
        float offset = 0;
        float gap = 0;
        switch (s.justifyContent) {
            case Justify::FlexStart:
                break;
            case Justify::FlexEnd:
                offset = free;
                break;
            case Justify::Center:
                offset = free / 2;
                break;
            case Justify::SpaceBetween:
                gap = free > 0 && count > 1 ? free / (count - 1) : 0;
                break;
            case Justify::SpaceAround:
                gap = free > 0 ? free / count : 0;
                offset = free > 0 ? gap / 2 : free / 2;
                break;
            case Justify::SpaceEvenly:
                gap = free > 0 ? free / (count + 1) : 0;
                offset = free > 0 ? gap : free / 2;
                break;
        }
        float position = offset;
        for (size_t i = begin; i < end; ++i) {
            Item& item = items[i];
            item.mainPos = position + item.marginMainStart;
            position += item.marginMain() + item.target + gap;
            if (item.align == Align::Stretch && !Defined(item.definiteCross)) {
                item.cross = item.crossLimits.Clamp(lineCross - item.marginCross());
            }
            const float room = lineCross - item.cross - item.marginCross();
            float along = 0;
            switch (item.align) {
                case Align::FlexEnd:
                    along = room;
                    break;
                case Align::Center:
                    along = room / 2;
                    break;
                default:
                    break;
            }
            item.crossPos = lineStart + item.marginCrossStart + along;
        }
        lineStart += lineCross;
    }

    const bool reverse = IsReverse(s.flexDirection);
    for (const Item& item : items) {
        const float mainPos = reverse ? mainSize - item.mainPos - item.target : item.mainPos;
        Rect rect = row ? Rect{content.x + mainPos, content.y + item.crossPos, item.target, item.cross}
                        : Rect{content.x + item.crossPos, content.y + mainPos, item.cross, item.target};
        // Relative offsets move the box without moving its neighbours.
        const ComputedStyle& cs = *item.style;
        const float left = Resolve(cs.left, content.width);
        const float right = Resolve(cs.right, content.width);
        const float top = Resolve(cs.top, content.height);
        const float bottom = Resolve(cs.bottom, content.height);
        rect.x += Defined(left) ? left : Defined(right) ? -right : 0;
        rect.y += Defined(top) ? top : Defined(bottom) ? -bottom : 0;
        SetRect(*item.element, rect);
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

void LayoutEngine::LayoutAbsolute(Element& child, const Rect& paddingBox, const Rect& content)
{
    const ComputedStyle& cs = child.computedStyle();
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
    if (!Defined(width) || !Defined(height)) {
        const float available = paddingBox.width - margin.horizontal() - (Defined(left) ? left : 0) -
                                (Defined(right) ? right : 0);
        const Vec2 measured = MeasureBorderBox(child, width, height, available, paddingBox.width);
        width = Defined(width) ? width : measured.x;
        height = Defined(height) ? height : measured.y;
    }
    width = WidthLimits(cs, paddingBox.width, edges).Clamp(width);
    height = HeightLimits(cs, paddingBox.height, edges).Clamp(height);
    const float x = Defined(left)    ? paddingBox.x + left + margin.left
                    : Defined(right) ? paddingBox.xMax() - right - margin.right - width
                                     : content.x + margin.left;
    const float y = Defined(top)      ? paddingBox.y + top + margin.top
                    : Defined(bottom) ? paddingBox.yMax() - bottom - margin.bottom - height
                                      : content.y + margin.top;
    SetRect(child, {x, y, width, height});
}

Vec2 LayoutEngine::MeasureBorderBox(const Element& child, float width, float height, float available,
                                    float reference)
{
    const ComputedStyle& cs = child.computedStyle();
    const Edges edges = PaddingAndBorder(cs, reference);
    if (Defined(width) && Defined(height)) {
        return {width, height};
    }
    const Limits widthLimits = WidthLimits(cs, reference, edges);
    const float maxContentWidth = Defined(width) ? width - edges.horizontal()
                                                 : std::min(available, widthLimits.max) - edges.horizontal();
    const Vec2 content = MeasureContentBox(child, std::max(0.0f, maxContentWidth));
    return {Defined(width) ? width : widthLimits.Clamp(content.x + edges.horizontal()),
            Defined(height) ? height : content.y + edges.vertical()};
}

Vec2 LayoutEngine::MeasureContentBox(const Element& element, float maxWidth)
{
    Element::LayoutScratch& scratch = element._scratch;
    if (scratch.pass == _pass && scratch.maxWidth == maxWidth) {
        return scratch.measured;
    }
    Vec2 size;
    if (auto own = element.MeasureContent(maxWidth)) {
        size = *own;
    } else {
        const ComputedStyle& s = element.computedStyle();
        const bool row = IsRow(s.flexDirection);
        const bool wrap = row && s.flexWrap == FlexWrap::Wrap && std::isfinite(maxWidth);
        const float reference = std::isfinite(maxWidth) ? maxWidth : kNaN;
        float lineMain = 0;
        float lineCross = 0;
        float main = 0;
        float cross = 0;
        for (const auto& child : element._children) {
            const ComputedStyle& cs = child->computedStyle();
            if (!InFlow(cs)) {
                continue;
            }
            const Edges margin = Margins(cs, reference);
            Vec2 box = MeasureBorderBox(*child, Resolve(cs.width, reference), Resolve(cs.height, kNaN),
                                        maxWidth - margin.horizontal(), reference);
            const float basis = Resolve(cs.flexBasis, kNaN);
            if (Defined(basis)) {
                (row ? box.x : box.y) = basis;
            }
            const float outerMain = row ? box.x + margin.horizontal() : box.y + margin.vertical();
            const float outerCross = row ? box.y + margin.vertical() : box.x + margin.horizontal();
            if (wrap && lineMain > 0 && lineMain + outerMain > maxWidth) {
                main = std::max(main, lineMain);
                cross += lineCross;
                lineMain = lineCross = 0;
            }
            if (row) {
                lineMain += outerMain;
                lineCross = std::max(lineCross, outerCross);
            } else {
                main += outerMain;
                cross = std::max(cross, outerCross);
            }
        }
        if (row) {
            main = std::max(main, lineMain);
            cross += lineCross;
            size = {main, cross};
        } else {
            size = {cross, main};
        }
    }
    scratch = {_pass, maxWidth, size};
    return size;
}

}  // namespace ui
