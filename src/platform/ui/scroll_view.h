#pragma once

#include "platform/engine/event.h"
#include "platform/ui/element.h"

namespace ui {

// The position of a scroll view along one axis: a value between lowValue and highValue.
class Scroller
{
public:
    float value() const { return _value; }
    // Clamped to the range; raises valueChanged when it moves.
    void SetValue(float value);
    float lowValue() const { return _low; }
    float highValue() const { return _high; }
    // The value is clamped into the new range.
    void SetRange(float low, float high);

    engine::Event<float> valueChanged;

private:
    float _value = 0;
    float _low = 0;
    float _high = 0;
};

enum class ScrollViewMode
{
    Vertical,
    Horizontal,
    VerticalAndHorizontal
};

// A viewport onto a content container that can be larger: children added to the scroll view go
// into the content. The scrollers' values are the content's offset in pixels; their high values
// follow the sizes after each layout pass (content size minus viewport size, at least 0). A press
// that becomes a drag (beyond the panel's touch slop) mostly along a scrolling axis takes the
// pointer and scrolls by the travel since the press, unless the content cannot move that way (it
// rests at that edge already, or fits): then the drag stays with the elements around the view.
// The wheel scrolls too.
class ScrollView : public Element
{
public:
    static constexpr const char* ussClassName = "scroll-view";
    static constexpr const char* viewportUssClassName = "scroll-view__content-viewport";
    static constexpr const char* contentUssClassName = "scroll-view__content-container";

    explicit ScrollView(ScrollViewMode mode = ScrollViewMode::Vertical);
    std::string_view typeName() const override { return "ScrollView"; }

    ScrollViewMode mode() const { return _mode; }
    void SetMode(ScrollViewMode mode);
    Scroller& horizontalScroller() { return _horizontal; }
    Scroller& verticalScroller() { return _vertical; }
    // The content's offset: (horizontal value, vertical value).
    Vec2 scrollOffset() const { return {_horizontal.value(), _vertical.value()}; }
    void SetScrollOffset(Vec2 offset);

    Element* contentContainer() override { return _content; }
    Element& contentViewport() { return *_viewport; }

    // "mode" (vertical, horizontal, vertical-and-horizontal), and those of every element.
    std::optional<std::string> SetAttribute(std::string_view name, std::string_view value) override;

private:
    bool scrollsHorizontally() const { return _mode != ScrollViewMode::Vertical; }
    bool scrollsVertically() const { return _mode != ScrollViewMode::Horizontal; }
    // Whether the content would move to `offset` (clamped to the ranges).
    bool Scrolls(Vec2 offset) const;
    void UpdateRanges();
    void MoveContent();
    void PointerDown(PointerDownEvent& event);
    void PointerMove(PointerMoveEvent& event);
    void PointerUp(PointerUpEvent& event);

    ScrollViewMode _mode;
    Element* _viewport;
    Element* _content;
    Scroller _horizontal;
    Scroller _vertical;

    // The drag of one pointer.
    int _dragPointer = -1;
    bool _dragging = false;
    Vec2 _dragStart;  // in the scroll view's local space
    Vec2 _dragStartOffset;
};

}  // namespace ui
