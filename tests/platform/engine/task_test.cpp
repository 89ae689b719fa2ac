#include "platform/engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using ::testing::ElementsAre;

namespace {

struct Host : Component
{
    std::vector<std::string> steps;

    Task WaitThen(Wait wait, std::string name)
    {
        steps.push_back(name + ":begin");
        co_await std::move(wait);
        steps.push_back(name + ":end");
    }

    Task Inner(int waits)
    {
        steps.push_back("inner:begin");
        for (int i = 0; i < waits; ++i) {
            co_await Wait::NextFrame();
        }
        steps.push_back("inner:end");
    }

    Task Outer(int innerWaits)
    {
        steps.push_back("outer:begin");
        co_await Inner(innerWaits);
        steps.push_back("outer:end");
    }

    Task Throwing()
    {
        co_await Wait::NextFrame();
        throw std::runtime_error("task broke");
    }

    Task CatchesNested()
    {
        try {
            co_await Throwing();
        } catch (const std::exception& e) {
            steps.push_back(std::string("caught:") + e.what());
        }
    }
};

class TaskTest : public ::testing::Test
{
protected:
    Player player;
    Host* host = player.CreateObject("host")->AddComponent<Host>();
};

TEST_F(TaskTest, FirstStepRunsWhenStarted)
{
    host->StartTask(host->WaitThen(Wait::NextFrame(), "t"));
    EXPECT_THAT(host->steps, ElementsAre("t:begin"));
    player.Step(0.016);
    EXPECT_THAT(host->steps, ElementsAre("t:begin", "t:end"));
}

TEST(TaskWaits, ScaledAndRealSecondsUnderTimeScales)
{
    struct Case
    {
        const char* name;
        bool real;
        double seconds;
        float timeScale;
        int expectedFrames;  // at 0.1 s per frame; -1: never
    } cases[] = {
        {"scaled, scale 1", false, 1.0, 1, 10},
        {"scaled, scale 2", false, 1.0, 2, 5},
        {"scaled, scale 0 never ends", false, 1.0, 0, -1},
        {"real, scale 0", true, 1.0, 0, 10},
        {"real, scale 2", true, 1.0, 2, 10},
        {"zero seconds resumes next frame", false, 0.0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player player;
        player.SetTimeScale(c.timeScale);
        auto* host = player.CreateObject("h")->AddComponent<Host>();
        host->StartTask(
            host->WaitThen(c.real ? Wait::RealSeconds(c.seconds) : Wait::Seconds(c.seconds), "w"));
        int frames = -1;
        for (int frame = 1; frame <= 100 && frames < 0; ++frame) {
            player.Step(0.1);
            if (host->steps.size() == 2) {
                frames = frame;
            }
        }
        EXPECT_EQ(frames, c.expectedFrames);
    }
}

TEST_F(TaskTest, UntilHookResumesWhenDone)
{
    bool done = false;
    host->StartTask(host->WaitThen(Wait::Until([&] { return done; }), "u"));
    player.Step(0.016);
    player.Step(0.016);
    EXPECT_EQ(host->steps.size(), 1u);
    done = true;
    player.Step(0.016);
    EXPECT_THAT(host->steps, ElementsAre("u:begin", "u:end"));
}

TEST_F(TaskTest, NestedTaskResumesOuterWhenItEnds)
{
    host->StartTask(host->Outer(2));
    EXPECT_THAT(host->steps, ElementsAre("outer:begin", "inner:begin"));
    player.Step(0.016);
    EXPECT_EQ(host->steps.size(), 2u);
    player.Step(0.016);
    EXPECT_THAT(host->steps, ElementsAre("outer:begin", "inner:begin", "inner:end", "outer:end"));
}

TEST_F(TaskTest, NestedTaskWithoutWaitsFinishesInline)
{
    host->StartTask(host->Outer(0));
    EXPECT_THAT(host->steps, ElementsAre("outer:begin", "inner:begin", "inner:end", "outer:end"));
    EXPECT_EQ(player.taskCount(), 0u);
}

TEST_F(TaskTest, StoppedTaskNeverResumes)
{
    TaskHandle handle = host->StartTask(host->Outer(1));
    host->StopTask(handle);
    player.Step(0.016);
    player.Step(0.016);
    EXPECT_THAT(host->steps, ElementsAre("outer:begin", "inner:begin"));
    EXPECT_EQ(player.taskCount(), 0u);
}

TEST_F(TaskTest, TasksEndWithTheirComponent)
{
    struct Mortal : Component
    {
        bool* ended = nullptr;
        Task Run()
        {
            co_await Wait::Seconds(0.05);
            *ended = true;
        }
    };
    bool ended = false;
    auto* mortal = player.CreateObject("m")->AddComponent<Mortal>();
    mortal->ended = &ended;
    mortal->StartTask(mortal->Run());
    mortal->Destroy();
    for (int i = 0; i < 5; ++i) {
        player.Step(0.1);
    }
    EXPECT_FALSE(ended);
    EXPECT_EQ(player.taskCount(), 0u);
}

TEST_F(TaskTest, ExceptionsAreLoggedAndNeverEscape)
{
    CaptureLog log;
    host->StartTask(host->Throwing());
    EXPECT_NO_THROW(player.Step(0.016));
    EXPECT_EQ(log.CountContaining("failed: task broke"), 1) << log.Dump();
    EXPECT_EQ(player.taskCount(), 0u);
}

TEST_F(TaskTest, NestedExceptionReachesTheAwaitingTask)
{
    CaptureLog log;
    host->StartTask(host->CatchesNested());
    player.Step(0.016);
    EXPECT_THAT(host->steps, ElementsAre("caught:task broke"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(TaskTest, TaskStartedInsideTaskRunsItsFirstStepAtOnce)
{
    struct Spawner : Component
    {
        std::vector<std::string>* steps = nullptr;
        Task Child()
        {
            steps->push_back("child:begin");
            co_await Wait::NextFrame();
            steps->push_back("child:end");
        }
        Task Parent()
        {
            co_await Wait::NextFrame();
            StartTask(Child());
            steps->push_back("parent:after-start");
        }
    };
    auto* spawner = player.CreateObject("s")->AddComponent<Spawner>();
    spawner->steps = &host->steps;
    spawner->StartTask(spawner->Parent());
    player.Step(0.016);
    EXPECT_THAT(host->steps, ElementsAre("child:begin", "parent:after-start"));
    player.Step(0.016);
    EXPECT_THAT(host->steps, ElementsAre("child:begin", "parent:after-start", "child:end"));
}

}  // namespace
