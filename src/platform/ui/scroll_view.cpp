/*
 * Scrolls a content element inside a clipping viewport by translating it. Two clamped scrollers
 * hold the offset: the wheel, a drag and SetScrollOffset write to them, and their valueChanged
 * moves the content. Geometry changes of the viewport or the content renew the ranges, which can
 * pull the values in and so move the content too. A drag is followed from press to release through
 * the state of one pointer, and it takes that pointer only once it is sure to scroll.
 */
#include "platform/ui/scroll_view.h"

#include "platform/ui/panel.h"

#include <algorithm>
#include <cmath>

namespace ui {

void Scroller::SetValue(float value)
{
    // std::clamp needs low <= high, so an inverted range counts as the single value low: with
    // 10..5 every value becomes 10.
    value = std::clamp(value, _low, std::max(_low, _high));
    if (value != _value) {
        _value = value;
        valueChanged.Raise(_value);
    }
}

void Scroller::SetRange(float low, float high)
{
    // Both bounds are in place before the old value is clamped again: at 300, a range shrinking
    // from 0..400 to 0..250 gives 250 and raises valueChanged.
    _low = low;
    _high = high;
    SetValue(_value);
}

ScrollView::ScrollView(ScrollViewMode mode) : _mode(mode)
{
    AddClass(ussClassName);
    style().SetOverflow(Overflow::Hidden);
    auto viewport = std::make_unique<Element>();
    viewport->AddClass(viewportUssClassName);
    viewport->style().SetFlexGrow(1);
    viewport->style().SetOverflow(Overflow::Hidden);
    auto content = std::make_unique<Element>();
    content->AddClass(contentUssClassName);
    // The content fills the viewport at least and never shrinks to it: what is more overflows
    // the viewport, clipped, and is scrolled into view.
    content->style().SetFlexShrink(0);
    content->style().SetFlexGrow(1);
    // The tree takes ownership; _content and _viewport only observe. The viewport goes in through
    // AddHierarchy, as contentContainer() sends ordinary children into the content.
    _content = viewport->Add(std::move(content));
    _viewport = AddHierarchy(std::move(viewport));
    // Needs both pointers, since it styles the two elements and reads their layouts.
    SetMode(mode);

    auto geometry = [this](GeometryChangedEvent&) { UpdateRanges(); };
    _viewport->RegisterCallback<GeometryChangedEvent>(geometry);
    _content->RegisterCallback<GeometryChangedEvent>(geometry);
    _horizontal.valueChanged.Add([this](float) { MoveContent(); });
    _vertical.valueChanged.Add([this](float) { MoveContent(); });
    // Trickling down, the view sees the pointer before its descendants do, so it can take over a
    // drag that began on one of them.
    RegisterCallback<PointerDownEvent>([this](PointerDownEvent& e) { PointerDown(e); }, Listen::TrickleDown);
    RegisterCallback<PointerMoveEvent>([this](PointerMoveEvent& e) { PointerMove(e); }, Listen::TrickleDown);
    RegisterCallback<PointerUpEvent>([this](PointerUpEvent& e) { PointerUp(e); }, Listen::TrickleDown);
    RegisterCallback<WheelEvent>([this](WheelEvent& e) {
        Vec2 delta = e.delta();
        // A plain wheel turns a horizontal strip: a delta of (0, 30) becomes (30, 0).
        if (_mode == ScrollViewMode::Horizontal && delta.x == 0) {
            delta = {delta.y, 0};
        }
        const Vec2 before = scrollOffset();
        SetScrollOffset(before + delta);
        // At an edge nothing moves, and the event goes on to what is around the view.
        if (scrollOffset() != before) {
            e.StopPropagation();
        }
    });
}

void ScrollView::SetMode(ScrollViewMode mode)
{
    _mode = mode;
    // The viewport lays the content along the scrolling axis; across it the content is as wide
    // as the viewport, unless it scrolls both ways.
    const bool both = mode == ScrollViewMode::VerticalAndHorizontal;
    _viewport->style().SetFlexDirection(mode == ScrollViewMode::Horizontal ? FlexDirection::Row
                                                                           : FlexDirection::Column);
    _content->style().SetFlexDirection(mode == ScrollViewMode::Horizontal ? FlexDirection::Row
                                                                          : FlexDirection::Column);
    // Scrolling both ways, the content takes its own width but at least the viewport's; otherwise
    // it is stretched to the viewport.
    _content->style().SetAlignSelf(both ? Align::FlexStart : Align::Stretch);
    _content->style().SetMinWidth(both ? Length::Percent(100) : Length::Px(0));
    // An axis that no longer scrolls gets the range 0..0, which brings its value back to 0.
    UpdateRanges();
}

void ScrollView::SetScrollOffset(Vec2 offset)
{
    _horizontal.SetValue(scrollsHorizontally() ? offset.x : 0);
    _vertical.SetValue(scrollsVertically() ? offset.y : 0);
}

bool ScrollView::Scrolls(Vec2 offset) const
{
    // The same clamp as in Scroller::SetValue, so the answer matches what SetScrollOffset would
    // do: at 0 in 0..200, a target of -15 clamps to 0 and is no move.
    auto moves = [](const Scroller& scroller, float to) {
        const float low = scroller.lowValue();
        return std::clamp(to, low, std::max(low, scroller.highValue())) != scroller.value();
    };
    return (scrollsHorizontally() && moves(_horizontal, offset.x)) ||
           (scrollsVertically() && moves(_vertical, offset.y));
}

void ScrollView::UpdateRanges()
{
    const Rect& viewport = _viewport->layout();
    const Rect& content = _content->layout();
    // Content 900 high in a viewport of 600 scrolls over 0..300; content that fits gives 0..0.
    _horizontal.SetRange(0, scrollsHorizontally() ? std::max(0.0f, content.width - viewport.width) : 0);
    _vertical.SetRange(0, scrollsVertically() ? std::max(0.0f, content.height - viewport.height) : 0);
}

void ScrollView::MoveContent()
{
    _content->SetTranslate({-_horizontal.value(), -_vertical.value(), 0});
}

void ScrollView::PointerDown(PointerDownEvent& event)
{
    // Each press starts over: a drag whose pointer another element took never ends here.
    _dragPointer = event.pointerId();
    _dragging = false;
    // Measured in the view's own space, which stays still while the content moves under the
    // pointer.
    _dragStart = WorldToLocal(event.position().xy());
    _dragStartOffset = scrollOffset();
}

void ScrollView::PointerMove(PointerMoveEvent& event)
{
    if (event.pointerId() != _dragPointer) {
        return;
    }
    // The whole travel since the press, not a step: from offset 100, a finger 40 up gives -40 and
    // so offset 140. Travel past an edge is clamped anew each time and does not add up.
    const Vec2 moved = WorldToLocal(event.position().xy()) - _dragStart;
    if (!_dragging) {
        // A scroll starts where the press becomes a drag, along a scrolling axis.
        if (!panel() || !panel()->IsDrag(event.pointerId())) {
            return;
        }
        const float dx = std::abs(moved.x);
        const float dy = std::abs(moved.y);
        switch (_mode) {
            case ScrollViewMode::Horizontal:
                // Equal travel on both axes starts nothing yet; the next move is judged again.
                _dragging = dx > dy;
                break;
            case ScrollViewMode::Vertical:
                _dragging = dy > dx;
                break;
            case ScrollViewMode::VerticalAndHorizontal:
                _dragging = true;
                break;
        }
        // A drag toward an edge the content already rests at is left to what is around the view:
        // a sheet is dragged down from the top of its text, a strip scrolled to its end lets go.
        _dragging = _dragging && Scrolls(_dragStartOffset - moved);
        if (!_dragging) {
            return;
        }
        // Captured only now, so that until here a press belongs to the elements under it.
        CapturePointer(_dragPointer);
    }
    SetScrollOffset(_dragStartOffset - moved);
    event.StopPropagation();
}

void ScrollView::PointerUp(PointerUpEvent& event)
{
    if (event.pointerId() != _dragPointer) {
        return;
    }
    // The release of a press that never became a drag passes on, so the element pressed still gets
    // it.
    if (_dragging) {
        ReleasePointer(_dragPointer);
        event.StopPropagation();
    }
    _dragPointer = -1;
    _dragging = false;
}

std::optional<std::string> ScrollView::SetAttribute(std::string_view name, std::string_view value)
{
    if (name != "mode") {
        return Element::SetAttribute(name, value);
    }
    if (value == "vertical") {
        SetMode(ScrollViewMode::Vertical);
    } else if (value == "horizontal") {
        SetMode(ScrollViewMode::Horizontal);
    } else if (value == "vertical-and-horizontal") {
        SetMode(ScrollViewMode::VerticalAndHorizontal);
    } else {
        // An unknown mode leaves the current one in place; the returned text is the error, and
        // nullopt means success.
        return "mode is vertical, horizontal or vertical-and-horizontal, not '" + std::string(value) + "'";
    }
    return std::nullopt;
}

}  // namespace ui
