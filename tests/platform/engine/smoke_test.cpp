#include "platform/engine/engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
struct Counter : Component
{
    int updates = 0;
    void Update() override { ++updates; }
    Task Run(int* steps)
    {
        ++*steps;
        co_await Wait::Seconds(1);
        ++*steps;
    }
};
}  // namespace

TEST(PlayerSmoke, UpdatesAndTasksRun)
{
    Player player;
    auto* counter = player.CreateObject("a")->AddComponent<Counter>();
    int steps = 0;
    counter->StartTask(counter->Run(&steps));
    EXPECT_EQ(steps, 1);
    for (int i = 0; i < 60; ++i) {
        player.Step(1.0 / 50);
    }
    EXPECT_EQ(counter->updates, 60);
    EXPECT_EQ(steps, 2);
}
