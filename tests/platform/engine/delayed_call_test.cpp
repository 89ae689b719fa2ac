/*
 * Checks the delayed calls of a component by stepping a player through frames of 0.05 seconds. The
 * component under test records each call as text, so the tests can compare which calls ran, in
 * what order and in which frame. Delays count scaled game time, and pending calls can be cancelled
 * or end with their component.
 */
#include "platform/engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using ::testing::ElementsAre;

namespace {

struct Caller : Component
{
    std::vector<std::string> calls;
    // The frame number is part of the text, so a call that runs a frame early or late fails the
    // comparison.
    void Ping() { calls.push_back("ping@" + std::to_string(time().frameCount)); }
    void Snap(int index) { calls.push_back("snap " + std::to_string(index)); }
    void Reschedule()
    {
        calls.push_back("again");
        Invoke(&Caller::Ping, 0.1f);
    }
};

class DelayedCallTest : public ::testing::Test
{
protected:
    Player player;
    // Needs the player, which is therefore declared first.
    Caller* caller = player.CreateObject("c")->AddComponent<Caller>();
    void Frames(int n, double delta = 0.05)
    {
        for (int i = 0; i < n; ++i) {
            player.Step(delta);
        }
    }
};

TEST_F(DelayedCallTest, RunsAfterScaledDelay)
{
    // Two frames of 0.05 reach the delay of 0.1, so the call is still pending after the first.
    caller->Invoke(&Caller::Ping, 0.1f);
    Frames(1);
    EXPECT_TRUE(caller->calls.empty());
    EXPECT_TRUE(caller->IsInvoking(&Caller::Ping));
    Frames(1);
    EXPECT_THAT(caller->calls, ElementsAre("ping@2"));
    Frames(3);
    EXPECT_EQ(caller->calls.size(), 1u) << "runs once";
}

TEST_F(DelayedCallTest, WaitsWhileTimeStandsStill)
{
    caller->Invoke(&Caller::Ping, 0.1f);
    player.SetTimeScale(0);
    Frames(10);
    EXPECT_TRUE(caller->calls.empty());
    player.SetTimeScale(1);
    Frames(2);
    EXPECT_EQ(caller->calls.size(), 1u);
}

TEST_F(DelayedCallTest, CarriesOneArgument)
{
    caller->Invoke(&Caller::Snap, 0.01f, 3);
    caller->Invoke(&Caller::Snap, 0.01f, 5);
    Frames(1);
    EXPECT_THAT(caller->calls, ElementsAre("snap 3", "snap 5"));
}

TEST_F(DelayedCallTest, CancelByMethodOrAll)
{
    caller->Invoke(&Caller::Ping, 0.1f);
    caller->Invoke(&Caller::Snap, 0.1f, 1);
    caller->CancelInvoke(&Caller::Ping);
    Frames(3);
    EXPECT_THAT(caller->calls, ElementsAre("snap 1"));

    caller->calls.clear();
    caller->Invoke(&Caller::Ping, 0.1f);
    caller->Invoke(&Caller::Snap, 0.1f, 2);
    caller->CancelInvoke();
    Frames(3);
    EXPECT_TRUE(caller->calls.empty());
}

TEST_F(DelayedCallTest, CallScheduledByADelayedCallWaitsItsOwnDelay)
{
    // Reschedule runs in frame 1 and asks for Ping 0.1 later. That is two more frames, hence
    // "ping@3".
    caller->Invoke(&Caller::Reschedule, 0.0f);
    Frames(1);
    EXPECT_THAT(caller->calls, ElementsAre("again"));
    Frames(2);
    EXPECT_THAT(caller->calls, ElementsAre("again", "ping@3"));
}

TEST_F(DelayedCallTest, DroppedWithTheirComponent)
{
    caller->Invoke(&Caller::Ping, 0.0f);
    // The component is gone once frames have run, so caller must not be read after them; the
    // player is asked instead.
    caller->Destroy();
    Frames(2);
    EXPECT_EQ(player.FindObjectOfType<Caller>(), nullptr);
}

}  // namespace
