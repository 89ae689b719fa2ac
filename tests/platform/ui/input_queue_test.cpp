// Fingers to touches and pointer events, frame by frame.
#include "platform/ui/input_queue.h"

#include "platform/engine/engine.h"

#include "platform/ui/ui_document.h"
#include "platform/ui/ui_test_support.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace ui {
namespace {

using devices::TouchPhase;

// A half-size screen (540 x 960): panel pixels are twice the screen's.
class InputQueueTest : public ::testing::Test
{
protected:
    // One frame runs after the target is added and its handlers are registered, so no test body
    // starts on the player's first frame.
    InputQueueTest()
    {
        player.SetScreenSize(540, 960);
        InstallUi(player, panel);
        target = AddChild(panel.visualTree(), "target", "flex-grow: 1");
        for (auto* log : {&downs, &moves, &ups}) {
            log->clear();
        }
        target->RegisterCallback<PointerDownEvent>([this](PointerDownEvent& e) { Note(downs, e); });
        target->RegisterCallback<PointerMoveEvent>([this](PointerMoveEvent& e) { Note(moves, e); });
        target->RegisterCallback<PointerUpEvent>([this](PointerUpEvent& e) { Note(ups, e); });
        player.Step(0.02);
    }
    // What a handler saw, with the frame it ran in, so that a test can compare when events arrived
    // as well as where.
    struct Seen
    {
        int pointerId;
        Vec2 position;
        std::int64_t frame;
    };
    // Each event must arrive while the player is inside a frame: the Finger calls only queue, and
    // a dispatch straight from them would fail here.
    void Note(std::vector<Seen>& log, PointerEvent& e)
    {
        EXPECT_TRUE(player.InFrame());
        log.push_back({e.pointerId(), e.position().xy(), player.time().frameCount});
    }
    // Reads the phases in GetTouch order, so one comparison checks the number of touches, their
    // order and their state.
    std::vector<TouchPhase> Phases()
    {
        std::vector<TouchPhase> phases;
        for (int i = 0; i < touches.touchCount(); ++i) {
            phases.push_back(touches.GetTouch(i).phase);
        }
        return phases;
    }

    engine::Player player;
    Panel panel;
    // Takes the player and the panel, so it is declared after them and destroyed before them.
    InputQueue touches{player, panel};
    Element* target = nullptr;
    std::vector<Seen> downs, moves, ups;
};

// Fingers are given in screen pixels from the top-left. With a height of 960, y 200 becomes 960 -
// 200 = 760 for the touch, while the pointer event has (100, 200) doubled to (200, 400) without a
// flip.
TEST_F(InputQueueTest, AFingerShowsUpInTheNextFrameFlippedAndOnThePanel)
{
    EXPECT_EQ(player.Find<devices::TouchInput>(), &touches);
    touches.FingerDown(4, 100, 200);
    EXPECT_EQ(touches.touchCount(), 0);  // between frames nothing changes
    EXPECT_TRUE(downs.empty());
    player.Step(0.02);
    ASSERT_EQ(touches.touchCount(), 1);
    const devices::Touch touch = touches.GetTouch(0);
    EXPECT_EQ(touch.fingerId, 4);
    EXPECT_EQ(touch.x, 100);
    EXPECT_EQ(touch.y, 760);  // origin at the bottom-left
    EXPECT_EQ(touch.phase, TouchPhase::Began);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].pointerId, 4);
    EXPECT_TRUE(NearPoint(downs[0].position, {200, 400}));

    player.Step(0.02);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Stationary}));
    touches.FingerMove(4, 110, 200);
    player.Step(0.02);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Moved}));
    EXPECT_EQ(touches.GetTouch(0).x, 110);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_TRUE(NearPoint(moves[0].position, {220, 400}));
    // The lifted finger stays listed as Ended for one frame and is gone in the next.
    touches.FingerUp(4, 110, 200);
    player.Step(0.02);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Ended}));
    EXPECT_EQ(ups.size(), 1u);
    player.Step(0.02);
    EXPECT_EQ(touches.touchCount(), 0);
    EXPECT_EQ(touches.GetTouch(0).fingerId, 0);  // out of range: a default touch
}

// Down and move share the first frame, so the touch is Began but already at x 12. The up is held
// for the second frame and the second down for the third, since a frame shows one phase per
// finger: with the first down in frame n, the up comes in n + 1 and the next down in n + 2.
TEST_F(InputQueueTest, ATapBetweenTwoFramesStillBeginsAndEndsInFramesOfItsOwn)
{
    touches.FingerDown(0, 10, 10);
    touches.FingerMove(0, 12, 10);
    touches.FingerUp(0, 12, 10);
    touches.FingerDown(0, 300, 300);  // the same finger again
    player.Step(0.02);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Began}));
    EXPECT_EQ(touches.GetTouch(0).x, 12);
    player.Step(0.02);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Ended}));
    player.Step(0.02);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Began}));
    EXPECT_EQ(touches.GetTouch(0).x, 300);
    ASSERT_EQ(downs.size(), 2u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].frame, downs[0].frame + 1);
    EXPECT_EQ(downs[1].frame, downs[0].frame + 2);
    EXPECT_EQ(moves.size(), 1u);
}

TEST_F(InputQueueTest, FingersKeepTheOrderTheyCameDownIn)
{
    touches.FingerDown(1, 10, 10);
    player.Step(0.02);
    touches.FingerDown(0, 20, 20);
    touches.FingerMove(1, 15, 10);
    touches.FingerMove(7, 15, 10);  // no such finger
    player.Step(0.02);
    ASSERT_EQ(touches.touchCount(), 2);
    EXPECT_EQ(touches.GetTouch(0).fingerId, 1);
    EXPECT_EQ(touches.GetTouch(1).fingerId, 0);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Moved, TouchPhase::Began}));
    touches.FingerUp(1, 15, 10);
    // The first of these frames still lists finger 1 as Ended; the second drops it, and finger 0
    // moves up to index 0.
    player.Step(0.02);
    player.Step(0.02);
    ASSERT_EQ(touches.touchCount(), 1);
    EXPECT_EQ(touches.GetTouch(0).fingerId, 0);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// Loads the scene "empty" from a key handler on its document's root and from a submit handler on
// its field "EmailTF", noting what happens in which order.
struct SceneSwitcher : engine::Component
{
    // Static because the player creates the component from the scene, where the test cannot pass
    // it anything; the fixture points it at its own list.
    static inline std::vector<std::string>* notes = nullptr;

    // The field takes the focus, so Return turns into a submit there, while Escape goes to the
    // handler on the root.
    void Start() override
    {
        Element* root = GetComponent<UIDocument>()->root();
        root->RegisterCallback<KeyDownEvent>([this](KeyDownEvent& e) {
            if (e.keyCode() == KeyCode::Escape) {
                Switch("key");
            }
        });
        Element* field = root->Q("EmailTF");
        field->RegisterCallback<NavigationSubmitEvent>([this](NavigationSubmitEvent&) { Switch("submit"); });
        field->Focus();
    }
    void OnDestroy() override { notes->push_back("destroyed"); }
    // Notes go in before and after LoadScene: objects destroyed during the call would put
    // "destroyed" between the two.
    void Switch(const char* by)
    {
        notes->push_back(fmt::format("{} {}", by, player().InFrame() ? "in frame" : "between frames"));
        EXPECT_TRUE(player().LoadScene("empty"));
        notes->push_back(fmt::format("{} handled", by));
    }
};

struct SceneFromInput
{
    const char* name;
    KeyCode key;
    const char* by;
};
void PrintTo(const SceneFromInput& c, std::ostream* out)
{
    *out << c.name;
}

class SceneLoadFromInputTest : public ::testing::TestWithParam<SceneFromInput>
{
protected:
    SceneLoadFromInputTest()
    {
        InstallUi(player, panel);
        player.registry().Register<SceneSwitcher>("SceneSwitcher");
        SceneSwitcher::notes = &notes;
    }
    ~SceneLoadFromInputTest() override { SceneSwitcher::notes = nullptr; }

    // Members are destroyed in reverse: input first, then the player, then the panel, with the
    // notes last.
    std::vector<std::string> notes;
    Panel panel;
    engine::Player player{engine::PlayerOptions{GARDEN_TEST_DATA_DIR}};
    InputQueue input{player, panel};
};

// The handler runs inside the frame, so the scene's objects go only after it has returned.
TEST_P(SceneLoadFromInputTest, LoadsTheSceneAfterTheHandlerReturned)
{
    ASSERT_TRUE(player.LoadScene("key_switcher"));
    player.Step(0.02);
    input.KeyDown(GetParam().key);
    EXPECT_TRUE(notes.empty()) << "nothing runs between frames";
    player.Step(0.02);
    const std::string by = GetParam().by;
    EXPECT_EQ(notes, (std::vector<std::string>{by + " in frame", by + " handled", "destroyed"}));
    EXPECT_EQ(player.sceneName(), "empty");
    EXPECT_EQ(panel.visualTree().childCount(), 0);
    // Nothing is checked here: a frame after the switch only has to run.
    player.Step(0.02);
}

// The last argument names the instances KeyDown and Submit instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Input, SceneLoadFromInputTest,
                         ::testing::Values(SceneFromInput{"KeyDown", KeyCode::Escape, "key"},
                                           SceneFromInput{"Submit", KeyCode::Return, "submit"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ui
