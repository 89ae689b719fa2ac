/*
 * Checks the way of desktop input from SDL events to the app. The tests build events by hand and
 * give them to the translator, which fills the input queue; nothing reaches the app until the
 * player's next Step. The results are then read at both ends, as touches from the player's touch
 * device and as pointer or key events from UI elements. The same point therefore appears in three
 * coordinate systems: window pixels, screen pixels from the bottom, and panel pixels.
 */
#include "backends/sdl/input_translator.h"
#include "platform/engine/player.h"
#include "platform/ui/panel.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/ui_document.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace backends::sdl;
using ::testing::ElementsAre;

namespace {

// A player with the UI on a 540 x 960 window (half the panel), the mouse and keyboard going
// through the translator into the input queue. A full-panel element records the pointer events.
struct SdlInputTest : ::testing::Test
{
    engine::Player player;
    ui::Panel panel;
    // Optional because it can only be made in SetUp, once the UI has been installed in the player.
    std::optional<ui::InputQueue> input;
    InputTranslator translator;
    std::vector<std::string> pointer;

    void SetUp() override
    {
        player.SetScreenSize(540, 960);
        ui::InstallUi(player, panel);
        input.emplace(player, panel);
        translator.SetWindowSize(540, 960, 540, 960);
        auto* pad = panel.visualTree().Add(std::make_unique<ui::Element>("Pad"));
        pad->style().SetPosition(ui::Position::Absolute);
        pad->style().SetWidth(ui::Length::Percent(100));
        pad->style().SetHeight(ui::Length::Percent(100));
        // Makes one recorder for each kind of event. The inner lambda is generic because the three
        // event types differ but offer the same id and position.
        auto note = [this](const char* what) {
            return [this, what](auto& e) {
                pointer.push_back(
                    fmt::format("{} {} {} {}", what, e.pointerId(), e.position().x, e.position().y));
            };
        };
        pad->RegisterCallback<ui::PointerDownEvent>(note("down"));
        pad->RegisterCallback<ui::PointerMoveEvent>(note("move"));
        pad->RegisterCallback<ui::PointerUpEvent>(note("up"));
        // One frame passes with the pad in place and no input, so the first Step in a test is the
        // one that takes its events.
        player.Step(1.0 / 60);
    }

    // Feeds one mouse event, with x and y in window pixels from the top left. Motion and button
    // events keep their position in different members of the SDL union, hence the two branches.
    void Mouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        translator.Handle(e, *input);
    }
    void Key(Uint32 type, SDL_Keycode key)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        translator.Handle(e, *input);
    }
    // The frame's touches as "id x y phase", screen pixels from the bottom-left.
    std::vector<std::string> Touches()
    {
        auto* touchInput = player.Find<devices::TouchInput>();
        std::vector<std::string> all;
        for (int i = 0; i < touchInput->touchCount(); ++i) {
            devices::Touch t = touchInput->GetTouch(i);
            all.push_back(fmt::format("{} {} {} {}", t.fingerId, t.x, t.y, int(t.phase)));
        }
        return all;
    }
};

// As plain ints, to match how Touches() prints the phase.
constexpr int kBegan = int(devices::TouchPhase::Began);
constexpr int kMoved = int(devices::TouchPhase::Moved);
constexpr int kEnded = int(devices::TouchPhase::Ended);

TEST_F(SdlInputTest, MouseIsOneFingerInTouchesAndPointerEvents)
{
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    player.Step(1.0 / 60);
    // Touches count y from the bottom: 960 - 200 = 760, and after the move 960 - 260 = 700.
    EXPECT_THAT(Touches(), ElementsAre(fmt::format("0 100 760 {}", kBegan)));
    Mouse(SDL_MOUSEMOTION, 120, 260);
    player.Step(1.0 / 60);
    EXPECT_THAT(Touches(), ElementsAre(fmt::format("0 120 700 {}", kMoved)));
    Mouse(SDL_MOUSEBUTTONUP, 120, 260);
    player.Step(1.0 / 60);
    EXPECT_THAT(Touches(), ElementsAre(fmt::format("0 120 700 {}", kEnded)));
    // An ended touch is reported for one frame only; the next one has none.
    player.Step(1.0 / 60);
    EXPECT_TRUE(Touches().empty());
    // Pointer events are in panel pixels: twice the window's.
    EXPECT_THAT(pointer, ElementsAre("down 0 200 400", "move 0 240 520", "up 0 240 520"));
}

TEST_F(SdlInputTest, CtrlDragIsTwoFingersMirroredAboutThePress)
{
    Key(SDL_KEYDOWN, SDLK_LCTRL);
    Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    player.Step(1.0 / 60);
    Mouse(SDL_MOUSEMOTION, 320, 480);
    player.Step(1.0 / 60);
    // The second finger mirrors the mouse about the press at 270: 2 * 270 - 320 = 220. It begins
    // only with this first move, so it is still Began while the first finger is already Moved.
    EXPECT_THAT(Touches(),
                ElementsAre(fmt::format("0 320 480 {}", kMoved), fmt::format("1 220 480 {}", kBegan)));
    Mouse(SDL_MOUSEMOTION, 370, 430);
    player.Step(1.0 / 60);
    // The mouse is now 100 right of the press and 50 above it, so its mirror is 100 left and 50
    // below: 170 across, and 430 from the bottom against 530.
    EXPECT_THAT(Touches(),
                ElementsAre(fmt::format("0 370 530 {}", kMoved), fmt::format("1 170 430 {}", kMoved)));
    Mouse(SDL_MOUSEBUTTONUP, 370, 430);
    player.Step(1.0 / 60);
    EXPECT_THAT(Touches(),
                ElementsAre(fmt::format("0 370 530 {}", kEnded), fmt::format("1 170 430 {}", kEnded)));
    // The same drag in panel pixels, doubled and with y from the top. The second finger goes down
    // after the first has moved, and is lifted before it.
    EXPECT_THAT(pointer, ElementsAre("down 0 540 960", "move 0 640 960", "down 1 440 960", "move 0 740 860",
                                     "move 1 340 1060", "up 1 340 1060", "up 0 740 860"));
}

TEST_F(SdlInputTest, KeysAndTextGoToTheFocusedElement)
{
    std::vector<std::string> got;
    auto* field = panel.visualTree().Add(std::make_unique<ui::Element>("Field"));
    field->SetFocusable(true);
    field->RegisterCallback<ui::KeyDownEvent>(
        [&](ui::KeyDownEvent& e) { got.push_back(fmt::format("key {}", int(e.keyCode()))); });
    field->RegisterCallback<ui::TextInputEvent>(
        [&](ui::TextInputEvent& e) { got.push_back("text " + e.text()); });
    field->Focus();
    Key(SDL_KEYDOWN, SDLK_KP_ENTER);
    Key(SDL_KEYDOWN, SDLK_F1);  // no UI code: not sent
    input->TextInput("Rosa");
    // Neither call above reaches the element directly; both wait in the queue for Step.
    EXPECT_TRUE(got.empty()) << "input waits for the frame's input phase";
    player.Step(1.0 / 60);
    // F1 left no trace, and the key and the text arrive in the order they were sent.
    EXPECT_THAT(got, ElementsAre("key 271", "text Rosa"));
}

}  // namespace
