#pragma once

#include "backends/sdl/font_library.h"
#include "backends/sdl/picture_cache.h"
#include "backends/sdl/screen.h"
#include "backends/sdl/sdl_libraries.h"
#include "backends/sdl/ui_drawing.h"
#include "data/garden_preload.h"
#include "garden-guide/app_config.h"
#include "garden-guide/app_options.h"
#include "garden-guide/bluetooth.h"
#include "garden-guide/devices.h"
#include "garden-guide/script_player.h"
#include "platform/engine/frame_stats.h"
#include "platform/engine/player.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/panel.h"

#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace garden {

// The player app: a window or a headless screen, the player with the UI and the app's
// components, the renderer, the input and a script. Main thread only.
//
// A frame: the screen's events (or the script's lines) become input, the player steps (1/60 s
// headless, the real time passed in a window), the panel is drawn when it shows differently (in
// a window) or is captured, the script's captures are taken, the frame is shown, and a window
// waits for the next frame's time. An idle window draws nothing.
class App : private ScriptHost
{
public:
    explicit App(AppOptions options);
    ~App() override;

    // Runs until the window is closed, --frames are done or, headless, the script has run;
    // returns the exit code (0, or 1 after an error, which is logged).
    int Run();

    // The scene a run starts with: the main menu "Menu" when the assets have it, else "Map", else
    // the built-in "Hello".
    static std::string StartScene(const std::string& assetsRoot);
    // Frames a headless run without a script or --frames draws: one second.
    static constexpr int kHeadlessFrames = 60;

private:
    enum class FrameEnd
    {
        Next,
        Quit,   // the window was closed or the script is done
        Failed  // a script line failed
    };

    engine::Result<void> Start();
    engine::Result<void> ReadFiles();
    // The one place that starts work on worker threads, beside the window's opening.
    void StartEarlyWork();
    engine::Result<void> StartDrawing();
    engine::Result<void> OpenScreen();
    engine::Result<void> StartPlayer();
    engine::Result<void> ProvideDevices();
    // One frame of `seconds`: input, the player's step, drawing and showing when something shows
    // differently, the script's captures, then the wait for the next frame.
    FrameEnd Frame(double seconds);
    // `settled` for a capture: as the frame shows once nothing moves (see UiRenderer::Draw).
    void DrawFrame(bool settled);
    // With --until-shown: whether this frame shows the element, which is then printed.
    bool ShowsAwaitedElement();
    // A vibration's flash is drawn over the UI while it lasts, and once more to take it away.
    bool PulseNeedsDrawing();
    engine::Result<void> FinalCaptures();
    // --stats: the file is opened at start, so a bad path costs no run, and written at exit.
    engine::Result<void> OpenStats();
    engine::Result<void> WriteStats();
    void Mark(engine::FramePart part)
    {
        if (_stats) {
            _stats->Mark(part);
        }
    }
    // The time since the last mark is no part of the frame: captures.
    void Skip()
    {
        if (_stats) {
            _stats->Skip();
        }
    }

    // ScriptHost
    ui::InputSink& input() override { return *_input; }
    PanelPoint PanelToScreen(PanelPoint panel) const override;
    PanelPoint PanelSize() const override { return {_panel->size().x, _panel->size().y}; }
    std::optional<PanelPoint> FindVisibleElement(const std::string& name) const override;
    bool ElementShown(const std::string& name) const override;
    // From the folder "site_outbox" (GARDEN_SITE_OUTBOX), read when the line runs.
    engine::Result<std::string> NewestResetCode(const std::string& email) override;
    engine::Result<void> LoadScene(const std::string& name) override;
    engine::Result<void> SaveScreenshot(const std::string& file) override;
    engine::Result<void> DumpTree(const std::string& file) override;
    engine::Result<void> Advertise(const script::Beacon& beacon) override;
    engine::Result<void> StartWalk(const std::string& file) override;
    engine::Result<void> SetBluetooth(script::Bluetooth::State state) override;
    Bluetooth& bluetooth() const;
    // The simulated walk moves the simulated location service's position too, a fix a second.
    void FollowWalk();
    engine::Result<void> SetLocation(const script::Gps& gps) override;
    engine::Result<void> ShowCamera(const std::string& source) override;
    engine::Result<void> SetPreference(const script::Preference& preference) override;

    // Declared in the order they are needed; destroyed in reverse (the player first, by hand).
    AppOptions _options;
    AppConfig _config;
    std::optional<Script> _scriptFile;
    std::unique_ptr<engine::FrameStats> _stats;  // with --stats
    std::ofstream _statsFile;
    // Started by StartEarlyWork; each waited for where it is first needed (or when it goes).
    std::unique_ptr<GardenPreload> _garden;
    std::future<engine::Result<std::string>> _fontSearch;  // when no font file is set
    std::optional<backends::sdl::SdlLibraries> _libraries;
    std::unique_ptr<backends::sdl::Screen> _screen;
    std::unique_ptr<backends::sdl::FontLibrary> _fonts;
    std::unique_ptr<backends::sdl::UiDrawing> _drawing;
    std::unique_ptr<ui::Panel> _panel;
    std::unique_ptr<Devices> _devices;  // outlives the player, whose components reach it
    std::unique_ptr<engine::Player> _player;
    std::unique_ptr<ui::InputQueue> _input;
    double _lastWalkFix = -1;  // game time of the last fix from the walk
    bool _pulseDrawn = false;  // the last frame drawn showed a vibration's flash
    std::optional<ScriptPlayer> _script;
};

}  // namespace garden
