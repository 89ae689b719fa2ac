#include "platform/engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

std::vector<std::string> journal;

struct RecorderSettings
{
    std::string tag = "?";
};
GARDEN_SETTINGS(RecorderSettings, tag)

// Writes every callback it receives into the journal as "tag.Callback".
struct Recorder : Component, RecorderSettings
{
    using Settings = RecorderSettings;
    int fixedSteps = 0;
    void Note(const char* what) { journal.push_back(tag + "." + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// A singleton that destroys itself when another instance is already live.
struct Single : Recorder
{
    static Single* Instance;
    void Awake() override
    {
        Recorder::Awake();
        if (Instance && Instance != this) {
            Destroy();
            return;
        }
        Instance = this;
    }
    void OnDestroy() override
    {
        Recorder::OnDestroy();
        if (Instance == this) {
            Instance = nullptr;
        }
    }
};
Single* Single::Instance = nullptr;

// Asks for another scene from inside its Update.
struct SceneSwitcherSettings
{
    std::string next;
};
GARDEN_SETTINGS(SceneSwitcherSettings, next)
struct SceneSwitcher : Component, SceneSwitcherSettings
{
    using Settings = SceneSwitcherSettings;
    void Update() override
    {
        journal.push_back("switch");
        (void)player().LoadScene(next);
    }
};

class LifeCycleTest : public ::testing::Test
{
protected:
    LifeCycleTest() : player(PlayerOptions{GARDEN_TEST_DATA_DIR})
    {
        journal.clear();
        Single::Instance = nullptr;
        player.registry().Register<Recorder>("Recorder");
        player.registry().Register<Single>("Single");
        player.registry().Register<SceneSwitcher>("SceneSwitcher");
    }
    ~LifeCycleTest() override { journal.clear(); }

    Recorder* Add(const std::string& tag, bool enabled = true)
    {
        auto recorder = std::make_unique<Recorder>();
        recorder->tag = tag;
        recorder->SetEnabled(enabled);
        return static_cast<Recorder*>(player.CreateObject(tag)->AddComponent(std::move(recorder)));
    }

    Player player;
};

TEST_F(LifeCycleTest, SceneCreatesEveryComponentBeforeStartingAny)
{
    ASSERT_TRUE(player.LoadScene("two_objects").ok());
    player.Step(0.016);
    // "off" is disabled in the scene: made, never enabled nor started.
    EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "off.Awake", "a.Start",
                                     "b.Start", "a.Update", "b.Update"));
}

TEST_F(LifeCycleTest, EnableDisableDestroyOrder)
{
    struct Case
    {
        const char* name;
        bool startEnabled;
        std::vector<std::string> actions;  // between frames: "enable", "disable", "destroy", "frame"
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"enabled runs through",
         true,
         {"frame", "frame"},
         {"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.Update"}},
        {"disabled starts on first enable",
         false,
         {"frame", "enable", "frame"},
         {"c.Awake", "c.OnEnable", "c.Start", "c.Update"}},
        {"disable before first frame never starts",
         true,
         {"disable", "frame", "frame"},
         {"c.Awake", "c.OnEnable", "c.OnDisable"}},
        {"start happens once across re-enabling",
         true,
         {"frame", "disable", "frame", "enable", "frame"},
         {"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.OnDisable", "c.OnEnable", "c.Update"}},
        {"destroy takes effect at end of frame and disables first",
         true,
         {"frame", "destroy", "frame", "frame"},
         {"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.OnDisable", "c.OnDestroy"}},
        {"destroying a disabled component skips OnDisable",
         false,
         {"destroy", "frame"},
         {"c.Awake", "c.OnDestroy"}},
        {"enabling twice calls OnEnable once",
         true,
         {"enable", "enable", "frame"},
         {"c.Awake", "c.OnEnable", "c.Start", "c.Update"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        Player local;
        auto recorder = std::make_unique<Recorder>();
        recorder->tag = "c";
        recorder->SetEnabled(c.startEnabled);
        auto* component = static_cast<Recorder*>(local.CreateObject("c")->AddComponent(std::move(recorder)));
        for (const auto& action : c.actions) {
            if (action == "frame") {
                local.Step(0.016);
            } else if (action == "enable") {
                component->SetEnabled(true);
            } else if (action == "disable") {
                component->SetEnabled(false);
            } else if (action == "destroy") {
                component->Destroy();
            }
        }
        EXPECT_THAT(journal, ElementsAreArray(c.expected));
    }
}

TEST_F(LifeCycleTest, DestroyedInsideUpdateRunsNothingMoreThatFrame)
{
    struct Killer : Component
    {
        Component* victim = nullptr;
        void Update() override { victim->Destroy(); }
    };
    auto* killer = player.CreateObject("k")->AddComponent<Killer>();
    killer->victim = Add("v");
    player.Step(0.016);
    // Killer updates first, so the victim's Update of that frame never runs.
    EXPECT_THAT(journal, ElementsAre("v.Awake", "v.OnEnable", "v.Start", "v.OnDisable", "v.OnDestroy"));
    EXPECT_EQ(player.FindObjectOfType<Recorder>(), nullptr);
}

TEST_F(LifeCycleTest, SecondSingletonDestroysItselfAndTheFirstStays)
{
    ASSERT_TRUE(player.LoadScene("singletons").ok());
    Single* first = Single::Instance;
    ASSERT_NE(first, nullptr);
    player.Step(0.016);
    EXPECT_EQ(Single::Instance, first);
    EXPECT_EQ(player.FindObjectsOfType<Single>().size(), 1u);
    // The second one was awoken, then nothing of it ran but its destruction at the end of the frame.
    EXPECT_THAT(journal, ElementsAre("one.Awake", "one.OnEnable", "two.Awake", "one.Start", "one.Update",
                                     "two.OnDestroy"));
}

TEST_F(LifeCycleTest, ReloadingDestroysOldObjectsAndNextInstanceTakesOver)
{
    ASSERT_TRUE(player.LoadScene("singletons").ok());
    player.Step(0.016);
    journal.clear();
    ASSERT_TRUE(player.LoadScene("singletons").ok());
    EXPECT_THAT(journal,
                ElementsAre("one.OnDisable", "one.OnDestroy", "one.Awake", "one.OnEnable", "two.Awake"));
    ASSERT_NE(Single::Instance, nullptr);
    EXPECT_EQ(player.objects().size(), 2u);
}

TEST_F(LifeCycleTest, SceneRequestedInsideUpdateLoadsAtEndOfFrame)
{
    ASSERT_TRUE(player.LoadScene("switcher").ok());
    player.Step(0.016);
    // The switcher's Update asked for the scene; "after" still updated in the same frame.
    EXPECT_THAT(journal, ElementsAre("after.Awake", "after.OnEnable", "after.Start", "switch", "after.Update",
                                     "after.OnDisable", "after.OnDestroy", "a.Awake", "a.OnEnable", "b.Awake",
                                     "b.OnEnable", "off.Awake"));
    EXPECT_EQ(player.sceneName(), "two_objects");
}

TEST_F(LifeCycleTest, FixedUpdateRunsPerPhysicsStepFromAccumulator)
{
    auto* recorder = Add("p");
    const struct
    {
        double delta;
        int expectedTotal;
    } frames[] = {{0.01, 0}, {0.01, 1}, {0.05, 3}, {0.0, 3}, {0.005, 3}, {0.005, 4}};
    for (const auto& frame : frames) {
        player.Step(frame.delta);
        EXPECT_EQ(recorder->fixedSteps, frame.expectedTotal) << "after a frame of " << frame.delta;
    }
    player.SetTimeScale(0);
    player.Step(1.0);
    EXPECT_EQ(recorder->fixedSteps, 4) << "no physics while time stands still";
}

TEST_F(LifeCycleTest, TimeCountsScaledAndUnscaled)
{
    player.SetTimeScale(2);
    player.Step(0.1);
    player.Step(0.1);
    EXPECT_EQ(player.time().frameCount, 2);
    EXPECT_NEAR(player.time().time, 0.4, 1e-6);
    EXPECT_NEAR(player.time().unscaledTime, 0.2, 1e-6);
    EXPECT_FLOAT_EQ(player.time().deltaTime, 0.2f);
    EXPECT_FLOAT_EQ(player.time().unscaledDeltaTime, 0.1f);
}

TEST_F(LifeCycleTest, ManualClockDrivesTick)
{
    ManualClock clock;
    Player clocked({}, &clock);
    clocked.Tick();
    clock.Advance(0.25);
    clocked.Tick();
    EXPECT_NEAR(clocked.time().unscaledTime, 0.25, 1e-9);
    EXPECT_EQ(clocked.time().frameCount, 2);
}

TEST_F(LifeCycleTest, ExceptionInCallbackIsLoggedAndOthersRun)
{
    struct Thrower : Component
    {
        void Update() override { throw std::runtime_error("boom"); }
    };
    CaptureLog log;
    player.CreateObject("t")->AddComponent<Thrower>();
    Add("after");
    player.Step(0.016);
    EXPECT_EQ(log.CountContaining("Update failed: boom"), 1) << log.Dump();
    EXPECT_THAT(journal, ::testing::Contains("after.Update"));
}

TEST_F(LifeCycleTest, ComponentsFindEachOther)
{
    struct Other : Component
    {
    };
    GameObject* object = player.CreateObject("o");
    auto* recorder = object->AddComponent<Recorder>();
    auto* other = player.CreateObject("x")->AddComponent<Other>();
    EXPECT_EQ(recorder->GetComponent<Recorder>(), recorder);
    EXPECT_EQ(recorder->GetComponent<Other>(), nullptr);
    EXPECT_EQ(recorder->FindObjectOfType<Other>(), other);
}

}  // namespace

TEST(PlayerFrameTest, DevicePhaseRunsAfterInputAndBeforeStartAndUpdate)
{
    journal.clear();
    Player player;
    player.AddFrameHook(FramePhase::Devices, [] { journal.push_back("devices"); });
    player.AddFrameHook(FramePhase::Input, [] { journal.push_back("input"); });
    auto* recorder = player.CreateObject("R")->AddComponent<Recorder>();
    recorder->tag = "r";
    journal.clear();
    player.Step(0.01);
    player.Step(0.01);
    EXPECT_THAT(journal,
                ElementsAre("input", "devices", "r.Start", "r.Update", "input", "devices", "r.Update"));
}
