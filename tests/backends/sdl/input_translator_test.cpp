/*
 * Feeds hand-made SDL events to an InputTranslator and compares the finger, key, text and scroll
 * calls that come out, in order. The fixture's helpers each build a zeroed event, fill in the
 * fields that matter and pass it through Handle to a Recorder. Wheel pinches also need time, which
 * the tests supply by calling Advance frame by frame. Mouse positions go in as window units and
 * come out as pixels, doubled by the fixture's window size.
 */
#include "backends/sdl/input_translator.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace backends::sdl;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes every call as one line into a single list, so a test can check the order across different
// kinds of call as well as the values.
struct Recorder : InputSink
{
    std::vector<std::string> calls;
    void FingerDown(int id, float x, float y) override
    {
        calls.push_back(fmt::format("down {} {} {}", id, x, y));
    }
    void FingerMove(int id, float x, float y) override
    {
        calls.push_back(fmt::format("move {} {} {}", id, x, y));
    }
    void FingerUp(int id, float x, float y) override
    {
        calls.push_back(fmt::format("up {} {} {}", id, x, y));
    }
    void KeyDown(ui::KeyCode keyCode) override { calls.push_back(fmt::format("key {}", int(keyCode))); }
    void TextInput(std::string_view text) override { calls.push_back(fmt::format("text {}", text)); }
    void Scroll(float x, float y, float dx, float dy) override
    {
        calls.push_back(fmt::format("scroll {} {} {} {}", x, y, dx, dy));
    }
};

struct InputTranslatorTest : ::testing::Test
{
    InputTranslator translator;
    Recorder sink;

    // A window of 500 x 1000 units drawn at twice as many pixels (a HiDPI screen).
    void SetUp() override { translator.SetWindowSize(500, 1000, 1000, 2000); }

    void Send(SDL_Event event) { translator.Handle(event, sink); }
    // The defaults describe the left button of an ordinary mouse; SDL_TOUCH_MOUSEID as which marks
    // a mouse event that SDL made from a touch.
    void Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        Send(e);
    }
    void Motion(int x, int y, Uint32 which = 0)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        Send(e);
    }
    void Key(Uint32 type, SDL_Keycode key)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        Send(e);
    }
    void Wheel(float notches, int x, int y, float sideways = 0)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        // The precise and the whole-number fields are both filled, as in a real SDL event. The
        // cast drops fractions, so half a notch would leave only preciseY set.
        e.wheel.preciseY = notches;
        e.wheel.y = int(notches);
        e.wheel.preciseX = sideways;
        e.wheel.x = int(sideways);
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Send(e);
    }
    // SDL gives touch positions as fractions of the window, so x and y run from 0 to 1 here,
    // unlike the mouse helpers.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Send(e);
    }
};

TEST_F(InputTranslatorTest, LeftButtonIsOneFingerInPixels)
{
    // Moves before the press and after the release must leave no trace, since no finger is down
    // then.
    Motion(10, 10);
    Button(SDL_MOUSEBUTTONDOWN, 100, 200);
    Motion(110, 230);
    Button(SDL_MOUSEBUTTONUP, 120, 240);
    Motion(130, 250);
    EXPECT_THAT(sink.calls, ElementsAre("down 0 200 400", "move 0 220 460", "up 0 240 480"));
}

TEST_F(InputTranslatorTest, OtherButtonsAndMouseEventsMadeFromTouchAreIgnored)
{
    Button(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_RIGHT);
    // The touch itself also arrives as finger events, so taking these as well would count one
    // touch twice.
    Button(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    Motion(120, 220, SDL_TOUCH_MOUSEID);
    EXPECT_THAT(sink.calls, IsEmpty());
}

TEST_F(InputTranslatorTest, CtrlDragAddsAFingerMirroredAboutThePressPoint)
{
    Key(SDL_KEYDOWN, SDLK_LCTRL);
    Button(SDL_MOUSEBUTTONDOWN, 250, 500);
    Motion(252, 501);  // still on the press point: no second finger yet
    // The mirror is twice the press point minus the pointer, in pixels: pressed at (500, 1000) and
    // now at (600, 1000), finger 1 comes down at (400, 1000). The next move to (700, 900) takes it
    // to (300, 1100).
    Motion(300, 500);
    Motion(350, 450);
    Button(SDL_MOUSEBUTTONUP, 350, 450);
    EXPECT_THAT(sink.calls,
                ElementsAre("down 0 500 1000", "move 0 504 1002", "move 0 600 1000", "down 1 400 1000",
                            "move 0 700 900", "move 1 300 1100", "up 1 300 1100", "up 0 700 900"));
}

TEST_F(InputTranslatorTest, CtrlPressedOrReleasedMidDragAddsOrLiftsTheMirror)
{
    Button(SDL_MOUSEBUTTONDOWN, 250, 500);
    Motion(300, 500);
    // The key event alone brings finger 1 down, before any further motion, at the mirror of the
    // last pointer position: 2 * 500 - 600 = 400. Releasing the key lifts it at 380, and finger 0
    // drags on alone.
    Key(SDL_KEYDOWN, SDLK_RCTRL);
    Motion(310, 500);
    Key(SDL_KEYUP, SDLK_RCTRL);
    Motion(320, 500);
    Button(SDL_MOUSEBUTTONUP, 320, 500);
    EXPECT_THAT(sink.calls,
                ElementsAre("down 0 500 1000", "move 0 600 1000", "down 1 400 1000", "move 0 620 1000",
                            "move 1 380 1000", "up 1 380 1000", "move 0 640 1000", "up 0 640 1000"));
}

TEST_F(InputTranslatorTest, WheelNotchIsAShortPinchAboutTheCursor)
{
    // With no wheel turn pending, this must add no calls, as the first recorded one is expected to
    // be the pinch's own press.
    translator.Advance(1.0 / 60, sink);
    Wheel(1, 250, 500);
    // Twelve frames make 0.2 seconds, by which time the pinch must have ended and lifted both
    // fingers.
    for (int frame = 0; frame < 12; ++frame) {
        translator.Advance(1.0 / 60, sink);
    }
    // The checks below index back from the end by up to four, which would wrap around on a shorter
    // list.
    ASSERT_GE(sink.calls.size(), 4u);
    EXPECT_EQ(sink.calls[0], "down 0 400 1000");
    EXPECT_EQ(sink.calls[1], "down 1 600 1000");
    // The span grows from 200 to 250 pixels over the pinch, evenly on both sides of the cursor.
    EXPECT_EQ(sink.calls[sink.calls.size() - 2], "up 0 375 1000");
    EXPECT_EQ(sink.calls.back(), "up 1 625 1000");
    EXPECT_EQ(sink.calls[sink.calls.size() - 4], "move 0 375 1000");
    EXPECT_EQ(sink.calls[sink.calls.size() - 3], "move 1 625 1000");
    // Frames that run after the pinch has ended must not lift the fingers again.
    EXPECT_EQ(
        std::count_if(sink.calls.begin(), sink.calls.end(), [](auto& c) { return c.rfind("up", 0) == 0; }),
        2);

    // The fingers are free again: the mouse takes id 0.
    sink.calls.clear();
    Button(SDL_MOUSEBUTTONDOWN, 10, 10);
    EXPECT_THAT(sink.calls, ElementsAre("down 0 20 20"));
}

TEST_F(InputTranslatorTest, WheelDownClosesThePinch)
{
    Wheel(-2, 250, 500);
    for (int frame = 0; frame < 12; ++frame) {
        translator.Advance(1.0 / 60, sink);
    }
    // 200 / 1.25^2 = 128 pixels apart at the end.
    EXPECT_EQ(sink.calls.back(), "up 1 564 1000");
}

TEST_F(InputTranslatorTest, ShiftWheelAndSidewaysWheelScroll)
{
    Wheel(-1, 100, 100, 0);  // down: a pinch, not a scroll
    sink.calls.clear();
    // The pinch has to run out before the scrolls; otherwise its finger calls would mix into the
    // exact list expected below.
    for (int frame = 0; frame < 12; ++frame) {
        translator.Advance(1.0 / 60, sink);
    }
    sink.calls.clear();
    // One sideways notch scrolls 100 pixels in x. With Shift held, a downward notch of -1 gives
    // the same +100 in x, so the sign flips on the way.
    Wheel(0, 100, 100, 1);
    Key(SDL_KEYDOWN, SDLK_LSHIFT);
    Wheel(-1, 100, 100);
    Key(SDL_KEYUP, SDLK_LSHIFT);
    // A frame after the scrolls must add nothing: neither of them starts a pinch, and they stay
    // two separate calls.
    translator.Advance(1.0 / 60, sink);
    EXPECT_THAT(sink.calls, ElementsAre("scroll 200 200 100 0", "scroll 200 200 100 0"));
}

TEST_F(InputTranslatorTest, TouchFingersTakeTheLowestFreeIds)
{
    Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f);
    Finger(SDL_FINGERMOTION, 77, 0.6f, 0.25f);
    Finger(SDL_FINGERUP, 77, 0.6f, 0.25f);
    // Finger 78 still holds id 1, so 79 takes the 0 that 77 gave up. Its position becomes 0.2 *
    // 1000 = 200 and 0.5 * 2000 = 1000.
    Finger(SDL_FINGERDOWN, 79, 0.2f, 0.5f);
    Finger(SDL_FINGERMOTION, 80, 0.2f, 0.5f);  // never came down: ignored
    EXPECT_THAT(sink.calls, ElementsAre("down 0 500 500", "down 1 100 200", "move 0 600 500", "up 0 600 500",
                                        "down 0 200 1000"));
}

TEST_F(InputTranslatorTest, KeysTextAndFocusLoss)
{
    Key(SDL_KEYDOWN, SDLK_BACKSPACE);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "ä");
    Send(text);
    Button(SDL_MOUSEBUTTONDOWN, 100, 100);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Losing focus lifts the held finger at its last position, with no button release sent.
    Send(focus);
    EXPECT_THAT(sink.calls, ElementsAre("key 8", "text ä", "down 0 200 200", "up 0 200 200"));
}

}  // namespace
