#pragma once

#include "platform/ui/event.h"

namespace ui {

class Element;

// Runs an event's handlers along its path. The path (the target and its ancestors) is taken
// before any handler runs; a handler may change the tree: an element destroyed meanwhile is
// skipped, and so is a handler removed or added meanwhile.
class EventDispatcher
{
public:
    static void Dispatch(EventBase& event, Element& target);
    static CallbackHandle NextHandle() { return ++_lastHandle; }

private:
    static void RunHandlers(EventBase& event, Element& element, Listen listen, PropagationPhase phase,
                            CallbackHandle newest);
    static CallbackHandle _lastHandle;
};

}  // namespace ui
