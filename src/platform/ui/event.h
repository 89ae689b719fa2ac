#pragma once

#include "platform/ui/geometry.h"

#include <cstdint>
#include <string>
#include <utility>

namespace ui {

class Element;

enum class EventType : std::uint8_t
{
    PointerDown,
    PointerMove,
    PointerUp,
    PointerOut,    // the pointer left the element it was over (into another one, a child included, or
                   // off the panel), and after a pointer up, when the finger is gone
    PointerEnter,  // the pointer came over the element or one of its descendants (not bubbling)
    PointerLeave,  // the pointer left the element and all its descendants (not bubbling)
    Click,         // press and release on the same element (or inside it)
    FocusIn,
    FocusOut,
    Change,  // a field's value changed: ChangeEvent<T>
    KeyDown,
    TextInput,         // text typed into the focused element
    NavigationSubmit,  // the navigation's submit action on the focused element
    Wheel,
    GeometryChanged,  // an element's layout rectangle changed in a layout pass
    Count
};

// How an event type travels: the one table of event behaviour (see event.cpp).
struct EventSpec
{
    const char* name;
    bool trickles;   // ancestors' TrickleDown handlers run first, root first
    bool bubbles;    // then ancestors' BubbleUp handlers, nearest first
    bool stoppable;  // StopPropagation has an effect
};
const EventSpec& SpecOf(EventType type);

// Which handlers run in which phase: TrickleDown handlers run on the way down and at the target,
// BubbleUp handlers at the target and on the way up. At the target TrickleDown handlers run first.
enum class Listen : std::uint8_t
{
    BubbleUp,
    TrickleDown
};

enum class PropagationPhase : std::uint8_t
{
    None,
    TrickleDown,
    AtTarget,
    BubbleUp
};

// Key codes of the keyboard, with the values the app's handlers compare against.
enum class KeyCode : int
{
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Digit0 = 48,  // Digit0 + n for the digits
    A = 97,       // A + n for the letters
    Delete = 127,
    KeypadEnter = 271,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Home = 278,
    End = 279
};

// An event on its way through the tree. Handlers receive it by reference and may stop it.
class EventBase
{
public:
    explicit EventBase(EventType type) : _type(type) {}
    virtual ~EventBase() = default;
    EventBase(const EventBase&) = delete;
    EventBase& operator=(const EventBase&) = delete;

    EventType type() const { return _type; }
    // The element the event is for. Valid during dispatch.
    Element* target() const { return _target; }
    // The element whose handler runs now. Valid during dispatch.
    Element* currentTarget() const { return _currentTarget; }
    PropagationPhase phase() const { return _phase; }

    // No element after the current one gets the event (the current one's other handlers still run).
    void StopPropagation();
    // Not even the current element's remaining handlers run.
    void StopImmediatePropagation();
    bool isPropagationStopped() const { return _stopped; }
    bool isImmediatePropagationStopped() const { return _stoppedNow; }

private:
    friend class EventDispatcher;
    EventType _type;
    Element* _target = nullptr;
    Element* _currentTarget = nullptr;
    PropagationPhase _phase = PropagationPhase::None;
    bool _stopped = false;
    bool _stoppedNow = false;
};

// Each event class names its type in kType; Element::RegisterCallback<E> listens for it.

// Pointer down, move, up and out. Positions are panel pixels (origin top-left).
class PointerEvent : public EventBase
{
public:
    int pointerId() const { return _pointerId; }
    // The pointer's panel position; z is 0.
    Vec3 position() const { return Vec3(_position); }
    // The position in the current target's local space (during dispatch).
    Vec3 localPosition() const;

protected:
    PointerEvent(EventType type, int pointerId, Vec2 position)
        : EventBase(type), _pointerId(pointerId), _position(position)
    {}

private:
    int _pointerId;
    Vec2 _position;
};

template <EventType Type>
class PointerEventOf final : public PointerEvent
{
public:
    static constexpr EventType kType = Type;
    PointerEventOf(int pointerId, Vec2 position) : PointerEvent(Type, pointerId, position) {}
};
using PointerDownEvent = PointerEventOf<EventType::PointerDown>;
using PointerMoveEvent = PointerEventOf<EventType::PointerMove>;
using PointerUpEvent = PointerEventOf<EventType::PointerUp>;
using PointerOutEvent = PointerEventOf<EventType::PointerOut>;
using PointerEnterEvent = PointerEventOf<EventType::PointerEnter>;
using PointerLeaveEvent = PointerEventOf<EventType::PointerLeave>;
// A press and release on the same element: sent to the pressed element after the pointer up.
using ClickEvent = PointerEventOf<EventType::Click>;

class WheelEvent final : public PointerEvent
{
public:
    static constexpr EventType kType = EventType::Wheel;
    // `delta` in pixels to scroll: positive y moves towards the content's end.
    WheelEvent(Vec2 position, Vec2 delta) : PointerEvent(kType, 0, position), _delta(delta) {}
    Vec2 delta() const { return _delta; }

private:
    Vec2 _delta;
};

// Focus in goes to the element gaining focus, focus out to the one losing it.
template <EventType Type>
class FocusEventOf final : public EventBase
{
public:
    static constexpr EventType kType = Type;
    explicit FocusEventOf(Element* relatedTarget) : EventBase(Type), _related(relatedTarget) {}
    // The element losing focus (for focus in) or gaining it (for focus out); may be null.
    Element* relatedTarget() const { return _related; }

private:
    Element* _related;
};
using FocusInEvent = FocusEventOf<EventType::FocusIn>;
using FocusOutEvent = FocusEventOf<EventType::FocusOut>;

class KeyDownEvent final : public EventBase
{
public:
    static constexpr EventType kType = EventType::KeyDown;
    explicit KeyDownEvent(KeyCode keyCode) : EventBase(kType), _keyCode(keyCode) {}
    KeyCode keyCode() const { return _keyCode; }

private:
    KeyCode _keyCode;
};

class TextInputEvent final : public EventBase
{
public:
    static constexpr EventType kType = EventType::TextInput;
    explicit TextInputEvent(std::string text) : EventBase(kType), _text(std::move(text)) {}
    // UTF-8.
    const std::string& text() const { return _text; }

private:
    std::string _text;
};

class NavigationSubmitEvent final : public EventBase
{
public:
    static constexpr EventType kType = EventType::NavigationSubmit;
    NavigationSubmitEvent() : EventBase(kType) {}
};

// A field's value changed from previousValue() to newValue(). Handlers of ChangeEvent<bool> see
// only changes of bool values.
template <class T>
class ChangeEvent final : public EventBase
{
public:
    static constexpr EventType kType = EventType::Change;
    ChangeEvent(T previous, T next) : EventBase(kType), _previous(std::move(previous)), _new(std::move(next))
    {}
    const T& previousValue() const { return _previous; }
    const T& newValue() const { return _new; }

private:
    T _previous;
    T _new;
};

// Sent after a layout pass to each element whose layout rectangle changed.
class GeometryChangedEvent final : public EventBase
{
public:
    static constexpr EventType kType = EventType::GeometryChanged;
    GeometryChangedEvent(Rect oldRect, Rect newRect) : EventBase(kType), _old(oldRect), _new(newRect) {}
    const Rect& oldRect() const { return _old; }
    const Rect& newRect() const { return _new; }

private:
    Rect _old;
    Rect _new;
};

// Identifies one registered handler of an element; 0 is never handed out.
using CallbackHandle = std::uint64_t;

}  // namespace ui
