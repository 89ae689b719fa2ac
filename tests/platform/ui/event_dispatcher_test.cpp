// Event dispatch: phases, stopping, typed handlers, and handlers that change the tree.
#include "platform/ui/event_dispatcher.h"

#include "platform/ui/element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

// Records the order in which handlers run when an event is sent through a small tree, and compares
// it with the expected log. The fixture builds root, parent and target with logging click handlers
// for both directions, and tests add handlers that stop the event, destroy elements or change
// registrations. SendEvent has run the handlers by the time it returns, so the log can be checked
// at once. Handlers on one element and direction run in the order they were registered, so what a
// test adds for clicks runs after the fixture's own.
const char* PhaseName(PropagationPhase phase)
{
    switch (phase) {
        case PropagationPhase::TrickleDown:
            return "trickle";
        case PropagationPhase::AtTarget:
            return "target";
        case PropagationPhase::BubbleUp:
            return "bubble";
        case PropagationPhase::None:
            break;
    }
    return "none";
}

// root > parent > target, each with a trickle-down and a bubble-up handler that log.
class Dispatch : public ::testing::Test
{
protected:
    Dispatch()
    {
        // The tree owns both elements. The raw pointers are good until a test removes or clears
        // them.
        parent = root.Add(std::make_unique<Element>("parent"));
        target = parent->Add(std::make_unique<Element>("target"));
        for (Element* e : {&root, parent, target}) {
            Log<ClickEvent>(*e, "");
        }
    }

    // Registers one handler per direction on e, each writing an entry such as "parent:T:trickle":
    // element name and tag, the list the handler is in, and the phase the event reports. The extra
    // action runs just from the bubble-up handler, after its entry is written. The element is
    // captured by reference, so it has to be alive whenever its handler runs.
    template <class E>
    void Log(Element& e, const std::string& tag, std::function<void(E&)> also = nullptr)
    {
        for (Listen listen : {Listen::TrickleDown, Listen::BubbleUp}) {
            e.RegisterCallback<E>(
                [this, &e, tag, also, listen](E& event) {
                    EXPECT_EQ(event.currentTarget(), &e);
                    log.push_back(e.name() + tag + ":" + (listen == Listen::TrickleDown ? "T" : "B") + ":" +
                                  PhaseName(event.phase()));
                    if (also && listen == Listen::BubbleUp) {
                        also(event);
                    }
                },
                listen);
        }
    }

    Element root{"root"};
    Element* parent;
    Element* target;
    std::vector<std::string> log;
};

TEST_F(Dispatch, TrickleDownThenTargetThenBubbleUp)
{
    ClickEvent click(0, {1, 2});
    target->SendEvent(click);
    EXPECT_EQ(log, (std::vector<std::string>{"root:T:trickle", "parent:T:trickle", "target:T:target",
                                             "target:B:target", "parent:B:bubble", "root:B:bubble"}));
    EXPECT_EQ(click.target(), target);
    // After dispatch the target remains set, but there is no current element any more.
    EXPECT_EQ(click.currentTarget(), nullptr);
}

TEST_F(Dispatch, StopPropagationEndsAfterTheCurrentElement)
{
    // The fixture's handler on the parent was registered earlier, so its entry is still written.
    // The target is not reached, and nothing bubbles.
    parent->RegisterCallback<ClickEvent>([](ClickEvent& e) { e.StopPropagation(); }, Listen::TrickleDown);
    ClickEvent click(0, {});
    target->SendEvent(click);
    EXPECT_EQ(log, (std::vector<std::string>{"root:T:trickle", "parent:T:trickle"}));

    log.clear();
    // At the target both of its handler lists still run.
    target->RegisterCallback<PointerDownEvent>([](PointerDownEvent& e) { e.StopPropagation(); },
                                               Listen::TrickleDown);
    // Registered after the handler that stops the event, so the target's two entries prove that
    // stopping spares the remaining handlers of the current element. The parent's bubble-up entry
    // is what goes missing.
    Log<PointerDownEvent>(*target, "");
    Log<PointerDownEvent>(*parent, "");
    PointerDownEvent down(0, {});
    target->SendEvent(down);
    EXPECT_EQ(log, (std::vector<std::string>{"parent:T:trickle", "target:T:target", "target:B:target"}));
}

TEST_F(Dispatch, StopImmediatePropagationSkipsTheElementsOtherHandlers)
{
    Element lone("lone");
    // Both handlers sit in the same list of the same element. StopPropagation would let the second
    // one run; the immediate form does not.
    lone.RegisterCallback<ClickEvent>([&](ClickEvent& e) {
        log.push_back("first");
        e.StopImmediatePropagation();
    });
    lone.RegisterCallback<ClickEvent>([&](ClickEvent&) { log.push_back("second"); });
    ClickEvent click(0, {});
    lone.SendEvent(click);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST_F(Dispatch, TheTableSaysWhatTravelsAndWhatStops)
{
    Log<FocusInEvent>(*target, "");
    Log<FocusInEvent>(*parent, "", [](FocusInEvent& e) { e.StopPropagation(); });  // not stoppable
    Log<FocusInEvent>(root, "");
    FocusInEvent focus(nullptr);
    target->SendEvent(focus);
    // Three elements with two entries each: the parent's StopPropagation on the way up was
    // ignored, so the root still came last.
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(log.back(), "root:B:bubble");

    log.clear();
    Log<GeometryChangedEvent>(*target, "");
    Log<GeometryChangedEvent>(root, "");
    GeometryChangedEvent geometry({}, {});
    target->SendEvent(geometry);  // neither trickles nor bubbles
    // At the target both lists run even for an event that does not travel; the root's handlers
    // stay silent.
    EXPECT_EQ(log, (std::vector<std::string>{"target:T:target", "target:B:target"}));
}

TEST_F(Dispatch, ChangeHandlersSeeTheirValueTypeOnly)
{
    int bools = 0;
    int texts = 0;
    // True adds 1 and false adds 10, so a sum of 1 stands for exactly one event carrying true, and
    // the text event has not been taken for a bool.
    root.RegisterCallback<ChangeEvent<bool>>([&](ChangeEvent<bool>& e) { bools += e.newValue() ? 1 : 10; });
    root.RegisterCallback<ChangeEvent<std::string>>([&](ChangeEvent<std::string>& e) {
        EXPECT_EQ(e.previousValue(), "a");
        ++texts;
    });
    ChangeEvent<bool> flag(false, true);
    ChangeEvent<std::string> text("a", "b");
    target->SendEvent(flag);
    target->SendEvent(text);
    EXPECT_EQ(bools, 1);
    EXPECT_EQ(texts, 1);
}

TEST_F(Dispatch, SurvivesAHandlerThatDestroysPartOfThePath)
{
    // The target's handler takes the parent (with the target in it) out of the tree and drops it.
    std::string captured = "kept alive while running";
    target->RegisterCallback<ClickEvent>([this, captured](ClickEvent&) {
        // The returned unique_ptr is dropped, so parent and target die here while the handler is
        // still running. The next line reads the handler's captures, which works only if dispatch
        // keeps the handler alive until it returns.
        root.Remove(parent);  // destroys parent and target, and this handler's element
        log.push_back("removed; " + captured);
    });
    ClickEvent click(0, {});
    target->SendEvent(click);
    // The destroyed parent has no bubble-up entry, but the event still goes on to the root.
    EXPECT_EQ(log, (std::vector<std::string>{"root:T:trickle", "parent:T:trickle", "target:T:target",
                                             "target:B:target", "removed; kept alive while running",
                                             "root:B:bubble"}));
    EXPECT_EQ(root.childCount(), 0);
}

TEST_F(Dispatch, SkipsTheTargetWhenAnAncestorDestroysItOnTheWayDown)
{
    // Destroys the target before the event gets there. The parent survives, so it and the root
    // still get the event on the way up.
    parent->RegisterCallback<ClickEvent>([this](ClickEvent&) { parent->Clear(); }, Listen::TrickleDown);
    ClickEvent click(0, {});
    target->SendEvent(click);
    EXPECT_EQ(log, (std::vector<std::string>{"root:T:trickle", "parent:T:trickle", "parent:B:bubble",
                                             "root:B:bubble"}));
}

TEST_F(Dispatch, HandlersAddedOrRemovedMeanwhileWaitForTheNextEvent)
{
    Element lone("lone");
    std::vector<std::string> seen;
    // Captured by reference and filled in below, before the first event is sent, so the first
    // handler reads the real handle.
    CallbackHandle second = 0;
    lone.RegisterCallback<ClickEvent>([&](ClickEvent&) {
        seen.push_back("first");
        lone.UnregisterCallback(second);
        lone.RegisterCallback<ClickEvent>([&](ClickEvent&) { seen.push_back("added"); });
    });
    second = lone.RegisterCallback<ClickEvent>([&](ClickEvent&) { seen.push_back("second"); });
    ClickEvent once(0, {});
    lone.SendEvent(once);
    // The two changes differ in timing: the removed handler is already skipped in this dispatch,
    // while the added one waits for the next event.
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
    ClickEvent twice(0, {});
    lone.SendEvent(twice);
    // The second event removes the same handle again without effect and registers one more "added"
    // handler, which would run from a third event on.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "first", "added"}));
}

TEST_F(Dispatch, UnregisteringByOwnerDropsOnlyThatOwnersHandlers)
{
    Element lone("lone");
    int mine = 0;
    int theirs = 0;
    // Its address serves as the key, not its value.
    const int owner = 0;
    lone.RegisterCallback<ClickEvent>([&](ClickEvent&) { ++mine; }, Listen::BubbleUp, &owner);
    lone.RegisterCallback<ClickEvent>([&](ClickEvent&) { ++theirs; });
    lone.UnregisterCallbacks(&owner);
    ClickEvent click(0, {});
    lone.SendEvent(click);
    EXPECT_EQ(mine, 0);
    // Registered without an owner, so removal by owner leaves it in place.
    EXPECT_EQ(theirs, 1);
    EXPECT_TRUE(lone.HasCallbacks(EventType::Click));
    EXPECT_FALSE(lone.HasCallbacks(EventType::PointerDown));
}

}  // namespace
}  // namespace ui
