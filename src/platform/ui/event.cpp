/*
 * Carries an event from the root down to its target and back up, following a table that says per
 * event type which legs exist and whether handlers may stop it. Dispatch records the path first,
 * then hands each element on it to RunHandlers, which calls the matching callbacks. The stop flags
 * set by handlers are read between calls to decide how far the event still goes.
 */
#include "platform/ui/event.h"

#include "platform/ui/element.h"
#include "platform/ui/event_dispatcher.h"
#include "platform/ui/scratch_vectors.h"

#include <array>
#include <vector>

namespace ui {
namespace {

// How each event type travels.
constexpr std::array<EventSpec, static_cast<size_t>(EventType::Count)> kSpecs = {{
    // name               trickles bubbles stoppable
    {"PointerDown", true, true, true},
    {"PointerMove", true, true, true},
    {"PointerUp", true, true, true},
    {"PointerOut", true, true, true},
    {"PointerEnter", false, false, false},
    {"PointerLeave", false, false, false},
    {"Click", true, true, true},
    {"FocusIn", true, true, false},
    {"FocusOut", true, true, false},
    {"Change", true, true, true},
    {"KeyDown", true, true, true},
    {"TextInput", true, true, true},
    {"NavigationSubmit", true, true, true},
    {"Wheel", true, true, true},
    {"GeometryChanged", false, false, false},
}};

// Paths of the dispatches under way (a handler may dispatch another event). Main thread only.
ScratchVectors<ElementRef> g_paths;

}  // namespace

CallbackHandle EventDispatcher::_lastHandle = 0;

const EventSpec& SpecOf(EventType type)
{
    return kSpecs[static_cast<size_t>(type)];
}

void EventBase::StopPropagation()
{
    if (SpecOf(_type).stoppable) {
        _stopped = true;
    }
}

void EventBase::StopImmediatePropagation()
{
    if (SpecOf(_type).stoppable) {
        _stopped = true;
        _stoppedNow = true;
    }
}

Vec3 PointerEvent::localPosition() const
{
    // Without a current target, as outside a dispatch, the panel position is returned unconverted.
    return currentTarget() ? Vec3(currentTarget()->WorldToLocal(_position)) : Vec3(_position);
}

void EventDispatcher::Dispatch(EventBase& event, Element& target)
{
    const auto lease = g_paths.Borrow();
    std::vector<ElementRef>& path = *lease;  // path[0] is the target, then its ancestors
    for (Element* e = &target; e; e = e->parent()) {
        path.emplace_back(e);
    }
    // Handles only grow, so any handler registered from here on has a larger one and RunHandlers
    // skips it.
    const CallbackHandle newest = _lastHandle;
    const EventSpec& travel = SpecOf(event.type());
    event._target = &target;
    event._stopped = event._stoppedNow = false;

    auto run = [&](const ElementRef& ref, Listen listen, PropagationPhase phase) {
        if (Element* element = ref.get(); element && element->HasCallbacks(event.type())) {
            RunHandlers(event, *element, listen, phase, newest);
        }
    };
    if (travel.trickles) {
        // For a path of button, panel, root this visits indexes 2 and 1; index 0, the target, has
        // its own step below. The bubbling loop then visits 1 and 2.
        for (size_t i = path.size() - 1; i > 0 && !event._stopped; --i) {
            run(path[i], Listen::TrickleDown, PropagationPhase::TrickleDown);
        }
    }
    if (!event._stopped) {
        // Stopping at the target still lets the target's other handlers run.
        run(path[0], Listen::TrickleDown, PropagationPhase::AtTarget);
        if (!event._stoppedNow) {
            run(path[0], Listen::BubbleUp, PropagationPhase::AtTarget);
        }
    }
    if (travel.bubbles) {
        for (size_t i = 1; i < path.size() && !event._stopped; ++i) {
            run(path[i], Listen::BubbleUp, PropagationPhase::BubbleUp);
        }
    }
    event._currentTarget = nullptr;
    event._phase = PropagationPhase::None;
}

void EventDispatcher::RunHandlers(EventBase& event, Element& element, Listen listen, PropagationPhase phase,
                                  CallbackHandle newest)
{
    // Tells after each call whether the handler destroyed the element; if so, not even the
    // dispatch counter may be touched.
    const ElementRef alive(&element);
    event._currentTarget = &element;
    event._phase = phase;
    const std::type_index eventClass = typeid(event);
    // A count and not a flag, because a handler may dispatch another event that reaches this same
    // element.
    ++element._dispatching;
    for (size_t i = 0; i < element._callbacks.size(); ++i) {
        const auto& entry = *element._callbacks[i];
        // Handle 0 is never handed out, so such an entry is no live handler. The class check
        // separates events sharing a type: ChangeEvent<bool> and ChangeEvent<int> are both Change,
        // and calling the wrong one's handler would misread the event.
        if (entry.handle == 0 || entry.handle > newest || entry.type != event.type() ||
            entry.listen != listen || entry.eventClass != eventClass) {
            continue;
        }
        // The handler may destroy the element and with it the list; its own entry lives on.
        std::shared_ptr<Element::Callback> keep = element._callbacks[i];
        keep->call(event);
        if (!alive) {
            return;
        }
        if (event._stoppedNow) {
            break;
        }
    }
    --element._dispatching;
    element.CompactCallbacks();
}

}  // namespace ui
