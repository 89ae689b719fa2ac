/*
 * Checks the event type: handlers run in the order they were added, and the list may change while
 * it is being raised. Handlers can be removed by handle, by owner or all at once. A handler whose
 * owner is a component also ends with that component, even when the event itself lives longer,
 * which the tests show with a static event and with a player that is torn down.
 */
#include "platform/engine/event.h"
#include "platform/engine/player.h"

#include <fmt/format.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using ::testing::ElementsAre;

TEST(EventTest, RaisesInSubscriptionOrderOnlyWhenSubscribed)
{
    Event<int> event;
    std::vector<std::string> calls;
    event.Raise(1);  // nobody listens: nothing happens
    EXPECT_FALSE(event.HasSubscribers());
    event.Add([&](int v) { calls.push_back(fmt::format("a{}", v)); });
    event.Add([&](int v) { calls.push_back(fmt::format("b{}", v)); });
    event.Raise(2);
    EXPECT_THAT(calls, ElementsAre("a2", "b2"));
}

TEST(EventTest, ChangesDuringRaise)
{
    // A removal takes effect at once, so in "removes the next one" handler b is not even called in
    // the first raise. An added handler waits: c is first heard in the second raise.
    struct Case
    {
        const char* name;
        const char* action;  // what handler "a" does while called
        std::vector<std::string> firstRaise;
        std::vector<std::string> secondRaise;
    } cases[] = {
        {"removes itself", "remove self", {"a", "b"}, {"b"}},
        {"removes the next one", "remove b", {"a"}, {"a"}},
        {"adds a handler", "add c", {"a", "b"}, {"a", "b", "c"}},
        {"clears all", "clear", {"a"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Event<> event;
        std::vector<std::string> calls;
        // Declared ahead of the handlers because a's handler captures them by reference; b gets
        // its value only after that handler is added, but before the first raise.
        EventHandle a = 0, b = 0;
        // Limits the action to the first call. Without it "add c" would add another handler on
        // every raise.
        bool acted = false;
        a = event.Add([&] {
            calls.push_back("a");
            if (acted) {
                return;
            }
            acted = true;
            std::string action = c.action;
            if (action == "remove self") {
                event.Remove(a);
            } else if (action == "remove b") {
                event.Remove(b);
            } else if (action == "add c") {
                event.Add([&] { calls.push_back("c"); });
            } else if (action == "clear") {
                event.Clear();
            }
        });
        b = event.Add([&] { calls.push_back("b"); });
        event.Raise();
        EXPECT_EQ(calls, c.firstRaise);
        calls.clear();
        event.Raise();
        EXPECT_EQ(calls, c.secondRaise);
    }
}

TEST(EventTest, RemoveAllByOwnerAndMemberHandlers)
{
    struct Listener
    {
        int seen = 0;
        void OnValue(int v) { seen += v; }
    };
    Event<int> event;
    Listener first, second;
    event.Add(&first, &Listener::OnValue);
    event.Add(&second, &Listener::OnValue);
    event.Raise(2);
    event.RemoveAll(&first);
    event.Raise(3);
    // first hears only the 2, while second hears 2 and 3 and so ends at 5.
    EXPECT_EQ(first.seen, 2);
    EXPECT_EQ(second.seen, 5);
    EXPECT_EQ(event.SubscriberCount(), 1);
}

namespace {

// A static event of a service that outlives every scene (the location service's, later).
Event<int>& StaticEvent()
{
    // One event for the whole process, so a handler left behind would still be there for later
    // tests.
    static Event<int> event;
    return event;
}

struct Listener : Component
{
    explicit Listener(std::vector<int>& heard) : heard(&heard) {}
    std::vector<int>* heard;
    // Subscribes in both ways, a lambda with an owner and a member function. Hear stores the
    // negative value, so one raise of 1 gives 1 and then -1 and shows that both were called, in
    // order.
    void OnEnable() override
    {
        StaticEvent().Add([this](int v) { heard->push_back(v); }, this);
        StaticEvent().Add(this, &Listener::Hear);
    }
    void Hear(int v) { heard->push_back(-v); }
};

}  // namespace

TEST(EventTest, DestroyedComponentsHandlersAreDropped)
{
    Player player;
    std::vector<int> heard;
    auto* listener = player.CreateObject("Listener")->AddComponent<Listener>(heard);
    StaticEvent().Raise(1);
    EXPECT_THAT(heard, ElementsAre(1, -1));

    player.Destroy(listener);
    StaticEvent().Raise(2);  // destroyed at the end of the frame only: still called
    player.Step(0.01);
    StaticEvent().Raise(3);
    // The 3 is missing: the step finished the destruction and took both handlers with it.
    EXPECT_THAT(heard, ElementsAre(1, -1, 2, -2));
    EXPECT_FALSE(StaticEvent().HasSubscribers());

    // A handler with a plain owner is kept until removed.
    int plain = 0;
    // An int has no lifetime the event could follow; its address serves only as the key for
    // RemoveAll.
    int owner = 0;
    StaticEvent().Add([&](int) { ++plain; }, &owner);
    StaticEvent().Raise(4);
    StaticEvent().RemoveAll(&owner);
    StaticEvent().Raise(5);
    EXPECT_EQ(plain, 1);
}

TEST(EventTest, EventsDropTheHandlersOfEveryDestroyedComponentOnSceneUnload)
{
    Event<int> event;
    int calls = 0;
    // Held by pointer so that the test can end it while the event lives on.
    auto player = std::make_unique<Player>();
    for (int i = 0; i < 3; ++i) {
        auto* component = player->CreateObject("Listener")->AddComponent<Component>();
        event.Add([&](int) { ++calls; }, static_cast<const Component*>(component));
    }
    EXPECT_EQ(event.SubscriberCount(), 3);
    player.reset();  // every component ends with the player
    event.Raise(1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(event.HasSubscribers());
}
