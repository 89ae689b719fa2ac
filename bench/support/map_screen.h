#pragma once

#include "platform/devices/beacon_plugin.h"
#include "platform/engine/player.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/panel.h"
#include "support/headless_drawing.h"

#include <optional>

namespace bench {

// The app's Map scene on a headless 1080 x 1920 screen, started as the app starts it: the app's
// drawing attached to the panel, and the player with the UI and every component. Its one device
// is a simulated radio that is never pumped (the explorer's scanner idles); the touches are the
// input queue a window feeds. Nothing is stepped yet (the pins come 0.1 s after the start).
class MapScreen : public HeadlessDrawing
{
public:
    static constexpr double kFrameSeconds = 1.0 / 60;

    // With a generated garden of `pois` POIs instead of the shipped one when `pois` > 0.
    explicit MapScreen(int pois = 0);

    // Draws the panel as the app draws a frame (see HeadlessDrawing::Draw).
    void Draw(bool settled = false) { HeadlessDrawing::Draw(_panel, settled); }

    engine::Player& player() { return _player; }
    ui::Panel& panel() { return _panel; }
    ui::InputQueue& touches() { return *_touches; }

private:
    // Declared in the order they are needed; the player goes before the panel and the radio its
    // components reach.
    devices::BeaconPlugin _bluetooth;
    ui::Panel _panel;
    engine::Player _player;
    std::optional<ui::InputQueue> _touches;
};

}  // namespace bench
