#pragma once

#include "platform/engine/engine.h"
#include "platform/ui/document.h"
#include "platform/ui/panel.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/ui_document.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

// A headless screen for tests: a player on a manual clock with the app's assets root, the UI
// installed on a 1080 x 1920 panel (the screen has the same size unless a test changes it),
// scripted fingers and a capturing log.
//
// Fingers are reported between frames and take effect at the start of the next Step, both as the
// frame's touches (player().Find<devices::TouchInput>()) and as the panel's pointer events, as on
// the phone. A finger's down and up show for one frame each (Began, Ended).
class ScreenFixture : public ::testing::Test
{
public:
    static constexpr double kFrameSeconds = 1.0 / 60;

    // Declared in this order so that the log sees everything and the panel outlives the player.
    engine::CaptureLog log;
    ui::Panel panel;
    engine::ManualClock clock;
    engine::Player player{engine::PlayerOptions{GARDEN_ASSETS_DIR}, &clock};
    ui::InputQueue inputQueue{player, panel};

    ScreenFixture() { ui::InstallUi(player, panel); }

    // Runs `frames` frames of kFrameSeconds each.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(kFrameSeconds);
            player.Step(kFrameSeconds);
        }
    }
    // Runs as many frames as `seconds` need.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kFrameSeconds + 0.999)); }

    // The player's and the panel's screen at once (the UI would follow at the next frame).
    void SetScreenSize(int width, int height)
    {
        player.SetScreenSize(width, height);
        panel.SetScreenSize(width, height);
    }

    // A new object of the loaded scene showing the document at `path` (a file path; see
    // AssetPath), enabled, laid out by the next frame. Null, with a test failure, when the document
    // cannot be read.
    engine::GameObject* AddScreen(const std::string& name, const std::string& path)
    {
        auto read = player.Find<ui::DocumentLibrary>()->Template(path);
        EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().ToString());
        if (!read.ok()) {
            return nullptr;
        }
        engine::GameObject* object = player.CreateObject(name);
        object->AddComponent(std::make_unique<ui::UIDocument>(read.value()));
        return object;
    }
    std::string AssetPath(const std::string& relative) const { return player.AssetPath(relative); }

    // The first element with this name on the panel, in tree order; null for none.
    ui::Element* Find(std::string_view name) const { return panel.visualTree().Q(name); }

    // ---- Fingers in panel pixels (origin top-left) ----
    void FingerDown(int id, ui::Vec2 at) { ScreenFingerDown(id, panel.PanelToScreenTopLeft(at)); }
    void FingerMove(int id, ui::Vec2 to) { ScreenFingerMove(id, panel.PanelToScreenTopLeft(to)); }
    void FingerUp(int id, ui::Vec2 at) { ScreenFingerUp(id, panel.PanelToScreenTopLeft(at)); }

    // ---- Fingers in screen pixels (origin top-left, as the window reports them) ----
    void ScreenFingerDown(int id, ui::Vec2 at)
    {
        _fingers[id] = at;
        inputQueue.FingerDown(id, at.x, at.y);
    }
    void ScreenFingerMove(int id, ui::Vec2 to)
    {
        _fingers[id] = to;
        inputQueue.FingerMove(id, to.x, to.y);
    }
    void ScreenFingerUp(int id, ui::Vec2 at)
    {
        _fingers.erase(id);
        inputQueue.FingerUp(id, at.x, at.y);
    }

    // Every finger still down goes up where it is (a frame, and one more for them to be gone).
    void LiftFingers()
    {
        while (!_fingers.empty()) {
            const auto [id, at] = *_fingers.begin();
            ScreenFingerUp(id, at);
        }
        Step(2);
    }

    // One finger in panel pixels: down at `from` (a frame), then `frames` frames of even steps to
    // `to`, then, when `release`, every finger up (see LiftFingers).
    void Drag(int id, ui::Vec2 from, ui::Vec2 to, int frames, bool release = true)
    {
        FingerDown(id, from);
        Step();
        for (int i = 1; i <= frames; ++i) {
            FingerMove(id, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            Step();
        }
        if (release) {
            LiftFingers();
        }
    }

    // Fingers 0 and 1 side by side about `centre` (panel pixels), `from` apart and then, over
    // `frames` frames, `to` apart; when `release`, every finger up (see LiftFingers).
    void Pinch(ui::Vec2 centre, float from, float to, int frames, bool release = true)
    {
        auto at = [&](float span, float side) { return centre + ui::Vec2{side * span * 0.5f, 0}; };
        FingerDown(0, at(from, -1));
        FingerDown(1, at(from, 1));
        Step();
        for (int i = 1; i <= frames; ++i) {
            const float span = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
            FingerMove(0, at(span, -1));
            FingerMove(1, at(span, 1));
            Step();
        }
        if (release) {
            LiftFingers();
        }
    }

private:
    std::map<int, ui::Vec2> _fingers;  // screen positions of the fingers down
};
