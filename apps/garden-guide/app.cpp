#include "garden-guide/app.h"

#include "backends/sdl/headless_screen.h"
#include "backends/sdl/pulse_vibration.h"
#include "backends/sdl/window_screen.h"
#include "backends/sim/picture_camera.h"
#include "backends/sim/sim_location.h"
#include "data/garden_area.h"
#include "garden-guide/register_components.h"
#include "garden-guide/tree_dump.h"
#include "garden-site/reset_mail.h"
#include "platform/devices/preference_store.h"
#include "platform/devices/vibration.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

namespace garden {
namespace {

constexpr double kHeadlessFrameSeconds = 1.0 / 60;
constexpr double kLongestFrameSeconds = 0.25;  // a stall (window dragged) is not a leap in time

// Taken while the program's statics are made, before main: --until-shown counts from here.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

using namespace backends::sdl;

}  // namespace

App::App(AppOptions options) : _options(std::move(options))
{}

App::~App()
{
    // Components go before the devices and the panel they may still reach.
    _script.reset();
    _player.reset();
}

std::string App::StartScene(const std::string& assetsRoot)
{
    for (const char* scene : {"Menu", "Map"}) {
        std::error_code ignored;
        if (std::filesystem::exists(
                std::filesystem::path(assetsRoot) / "scenes" / (std::string(scene) + ".json"), ignored)) {
            return scene;
        }
    }
    return "Hello";
}

engine::Result<void> App::OpenScreen()
{
    if (_options.headless) {
        int width = _options.width > 0 ? _options.width : int(ui::Panel::kWidth);
        int height = _options.height > 0 ? _options.height : int(ui::Panel::kHeight);
        auto screen = HeadlessScreen::Create(width, height);
        if (!screen) {
            return screen.error();
        }
        _screen = std::move(screen.value());
        return {};
    }
    auto screen = WindowScreen::Open("Garden Guide", _options.width, _options.height, _config.fullscreen,
                                     _config.renderer);
    if (!screen) {
        return engine::Error{screen.error().message + " (--headless runs without one)", ""};
    }
    _screen = std::move(screen.value());
    return {};
}

engine::Result<void> App::Start()
{
    engine::Log::SetMinimumLevel(_options.logLevel);
    if (auto read = ReadFiles(); !read) {
        return read;
    }
    StartEarlyWork();
    if (auto drawing = StartDrawing(); !drawing) {
        return drawing;
    }
    return StartPlayer();
}

// The configuration and the whole script, before anything runs: a bad line costs nothing.
engine::Result<void> App::ReadFiles()
{
    auto config = AppConfig::Read(AppConfig::FileToRead(_options.config), GARDEN_ASSETS_DIR);
    if (!config) {
        return config.error();
    }
    _config = std::move(config.value());
    if (auto checked = CheckConfiguration(_config.configuration); !checked) {
        return checked;
    }
    if (!_options.script.empty()) {
        auto script = ReadScript(_options.script);
        if (!script) {
            return script.error();
        }
        _scriptFile = std::move(script.value());
    }
    return OpenStats();
}

// While the main thread opens the window and its renderer (a window system's round trips, and for a
// GPU its driver's start), workers read the garden's files and ask fontconfig for the font.
void App::StartEarlyWork()
{
    _garden = std::make_unique<GardenPreload>(_config.assetsRoot);
    if (_config.fontFile.empty()) {
        _fontSearch =
            std::async(std::launch::async, [] { return FindFontFile(FontLibrary::kDefaultFamily); });
    }
}

engine::Result<void> App::OpenStats()
{
    if (_options.stats.empty()) {
        return {};
    }
    _statsFile.open(_options.stats, std::ios::out | std::ios::trunc);
    if (!_statsFile) {
        return engine::Error{fmt::format("cannot write the frame statistics: {}", std::strerror(errno)),
                             _options.stats};
    }
    _stats = std::make_unique<engine::FrameStats>();
    return {};
}

engine::Result<void> App::WriteStats()
{
    if (!_stats) {
        return {};
    }
    _statsFile << _stats->Report().dump(2) << '\n';
    _statsFile.close();
    if (!_statsFile) {
        return engine::Error{"cannot write the frame statistics", _options.stats};
    }
    return {};
}

engine::Result<void> App::StartDrawing()
{
    auto libraries = SdlLibraries::Init();
    if (!libraries) {
        return libraries.error();
    }
    _libraries.emplace(std::move(libraries.value()));
    if (auto opened = OpenScreen(); !opened) {
        return opened;
    }
    std::string fontFile = _config.fontFile;
    if (_fontSearch.valid()) {
        auto found = _fontSearch.get();
        if (!found) {
            return found.error();
        }
        fontFile = std::move(found.value());
    }
    auto fonts = FontLibrary::Open(fontFile);
    if (!fonts) {
        return fonts.error();
    }
    _fonts = std::move(fonts.value());
    _drawing = std::make_unique<UiDrawing>(_screen->renderer(), *_fonts, _config.assetsRoot,
                                           _config.maxPicturePixels);
    _drawing->renderer().rasterTime().SetCounting(_stats != nullptr);
    return {};
}

// The panel with the renderer's hooks, the player with the UI, the components and devices,
// the start scene and the script.
engine::Result<void> App::StartPlayer()
{
    _panel = std::make_unique<ui::Panel>();
    _drawing->Attach(*_panel);
    _player = std::make_unique<engine::Player>(engine::PlayerOptions{_config.assetsRoot});
    _player->SetScreenSize(_screen->width(), _screen->height());
    _player->SetFrameStats(_stats.get());
    InstallGuide(*_player, *_panel);
    if (auto provided = ProvideDevices(); !provided) {
        return provided;
    }

    const std::string scene = _options.scene.empty() ? StartScene(_config.assetsRoot) : _options.scene;
    if (auto loaded = _player->LoadScene(scene); !loaded) {
        return engine::Error{fmt::format("cannot load scene \"{}\": {}", scene, loaded.error().message),
                             loaded.error().where};
    }
    if (_scriptFile) {
        _script.emplace(std::move(*_scriptFile), static_cast<ScriptHost&>(*this));
    }
    return {};
}

// The services components reach through player.Find<T>(): the configuration, read-only, the
// garden's preload, and one device per facility (see devices.h).
engine::Result<void> App::ProvideDevices()
{
    _player->Provide<const engine::Configuration>(&_config.configuration);
    _player->Provide<GardenPreload>(_garden.get());
    // The window's or the script's input, applied in each frame's input phase; the queue provides
    // itself as the player's devices::TouchInput.
    _input = std::make_unique<ui::InputQueue>(*_player, *_panel);
    // A script that drives the simulated Bluetooth LE plug-in, location service or picture camera
    // gets it unless the command line names another.
    DeviceChoices choices = _options.devices;
    if (_scriptFile && _scriptFile->UsesSimulatedBluetooth()) {
        choices.try_emplace("ble", "sim");
    }
    if (_scriptFile && _scriptFile->Uses<script::Gps>()) {
        choices.try_emplace("location", "sim");
    }
    if (_scriptFile && _scriptFile->Uses<script::Camera>()) {
        choices.try_emplace("camera", "picture");
    }
    auto devices =
        Devices::Build(*_player, _config.configuration, choices, _options.headless, _options.recordBeacons);
    if (!devices) {
        return devices.error();
    }
    _devices = std::move(devices.value());
    _player->AddFrameHook(engine::FramePhase::Devices, [this] { FollowWalk(); });
    return {};
}

int App::Run()
{
    if (auto started = Start(); !started) {
        engine::Log::Error("{}", started.error().ToString());
        return 1;
    }
    const bool headless = !_screen->realTime();
    int64_t frames = std::numeric_limits<int64_t>::max();
    if (_options.frames) {
        frames = *_options.frames;
    } else if (headless && !_script) {
        frames = kHeadlessFrames;
    }

    engine::SteadyClock clock;
    double last = clock.Seconds();
    FrameEnd end = FrameEnd::Next;
    for (int64_t frame = 0; frame < frames && end == FrameEnd::Next; ++frame) {
        double seconds = kHeadlessFrameSeconds;
        const double start = clock.Seconds();
        if (!headless) {
            seconds = frame == 0 ? kHeadlessFrameSeconds : std::min(start - last, kLongestFrameSeconds);
            last = start;
        }
        end = Frame(seconds);
        // While a script waits for the site in real time, headless frames keep its pace, so game
        // time does not race ahead of the answer and the wait does not spin.
        if (headless && _script && _script->WaitsInRealTime()) {
            const double left = start + kHeadlessFrameSeconds - clock.Seconds();
            if (left > 0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(left));
            }
        }
        // Headless, a script's end is the run's end unless a number of frames was asked for.
        if (end == FrameEnd::Next && headless && _script && _script->finished() && !_options.frames) {
            end = FrameEnd::Quit;
        }
    }
    int code = end == FrameEnd::Failed ? 1 : 0;
    for (auto written : {FinalCaptures(), WriteStats()}) {
        if (!written) {
            engine::Log::Error("{}", written.error().ToString());
            code = 1;
        }
    }
    return code;
}

App::FrameEnd App::Frame(double seconds)
{
    if (_stats) {
        _stats->BeginFrame();
    }
    if (!_screen->PumpEvents(*_input, seconds)) {
        return FrameEnd::Quit;
    }
    if (_script) {
        _script->BeforeFrame(seconds);
    }
    _player->SetScreenSize(_screen->width(), _screen->height());
    _player->Step(seconds);
    // A window shows a new frame only when it would differ from the one shown (or that one was
    // lost); headless, nobody sees a frame that is not captured, but frames timed for --stats are
    // drawn as a window would draw them.
    const bool capture = _script && _script->WantsScreenshot();
    const bool awaited = ShowsAwaitedElement();
    const bool changed =
        awaited ||
        ((_screen->realTime() || _stats) &&
         (_screen->TakeFrameLost() || _drawing->renderer().NeedsDrawing(*_panel) || PulseNeedsDrawing()));
    // The render hooks and the look at what changed: the start of the draw walk in a frame that
    // draws, else the end of the UI's pass.
    Mark(changed ? engine::FramePart::DrawWalk : engine::FramePart::Layout);
    // Timed, a captured frame is drawn as it would be without the capture; the capture's own drawing
    // (settled: it waits for the picture tiles it shows) is no part of the frame.
    if (changed && (!capture || _stats)) {
        DrawFrame(false);
        Mark(engine::FramePart::DrawWalk);
        if (_stats) {
            _stats->Move(engine::FramePart::DrawWalk, engine::FramePart::Raster,
                         _drawing->renderer().rasterTime().Take());
        }
        _screen->Flush();  // what the renderer queued rather than rastered at once
        Mark(engine::FramePart::Raster);
    }
    if (capture) {
        DrawFrame(true);
        _screen->Flush();
        _drawing->renderer().rasterTime().Take();
        Skip();
    }
    const bool draw = changed || capture;
    if (_script) {
        _script->AfterFrame();
        Skip();  // screenshots and dumps are no part of the frame
        if (_script->error()) {
            engine::Log::Error("{}", _script->error()->ToString());
            return FrameEnd::Failed;
        }
    }
    if (draw) {
        _screen->Present();
        _drawing->renderer().EndFrame();  // the text caches age with the frames drawn
        if (changed) {
            Mark(engine::FramePart::Present);
        } else {
            Skip();  // showing what was drawn only for a capture
        }
    }
    if (_stats) {
        _stats->EndFrame();
    }
    if (awaited) {
        const std::chrono::duration<double, std::milli> since =
            std::chrono::steady_clock::now() - kProgramStart;
        fmt::print("first frame showing \"{}\": {:.1f} ms after the start\n", _options.untilShown,
                   since.count());
        return FrameEnd::Quit;
    }
    // A frame that drew nothing new waits for input as well as for the next frame's time.
    _screen->WaitForNextFrame(!draw);
    return FrameEnd::Next;
}

bool App::ShowsAwaitedElement()
{
    if (_options.untilShown.empty()) {
        return false;
    }
    return FindVisibleElement(_options.untilShown).has_value();
}

bool App::PulseNeedsDrawing()
{
    auto* pulse = dynamic_cast<backends::sdl::PulseVibration*>(_player->Find<devices::Vibration>());
    const bool pulsing = pulse && pulse->Pulsing();
    const bool needed = pulsing || _pulseDrawn;
    _pulseDrawn = pulsing;
    return needed;
}

void App::DrawFrame(bool settled)
{
    _drawing->renderer().SetSoftwareTarget(_screen->softwareSurface());
    _drawing->renderer().Draw(*_panel, settled);
    // A vibration shows as a flash of the window's frame over the UI.
    if (auto* pulse = dynamic_cast<backends::sdl::PulseVibration*>(_player->Find<devices::Vibration>())) {
        pulse->Draw(_screen->renderer());
    }
}

engine::Result<void> App::FinalCaptures()
{
    if (_options.screenshot.empty() && _options.dumpTree.empty()) {
        return {};
    }
    // A shown frame cannot be read back from every window; this draws the last one again.
    DrawFrame(true);
    if (!_options.screenshot.empty()) {
        if (auto saved = SaveScreenshot(_options.screenshot); !saved) {
            return saved;
        }
        fmt::print("Screenshot written to {}\n", _options.screenshot);
    }
    if (!_options.dumpTree.empty()) {
        if (auto dumped = DumpTree(_options.dumpTree); !dumped) {
            return dumped;
        }
        fmt::print("UI tree written to {}\n", _options.dumpTree);
    }
    return {};
}

PanelPoint App::PanelToScreen(PanelPoint panel) const
{
    ui::Vec2 screen = _panel->PanelToScreenTopLeft({panel.x, panel.y});
    return {screen.x, screen.y};
}

std::optional<PanelPoint> App::FindVisibleElement(const std::string& name) const
{
    const ui::Element* found = nullptr;
    _panel->visualTree().VisitDescendants([&](ui::Element& element) {
        if (element.name() == name && element.IsShown()) {
            found = &element;
            return false;
        }
        return true;
    });
    if (!found) {
        return std::nullopt;
    }
    ui::Vec2 centre = found->worldBound().center();
    return PanelPoint{centre.x, centre.y};
}

bool App::ElementShown(const std::string& name) const
{
    const auto shownWithAncestors = [](const ui::Element& element) {
        for (const ui::Element* e = &element; e; e = e->parent()) {
            const ui::ComputedStyle& style = e->computedStyle();
            if (style.display == ui::Display::None || style.visibility != ui::Visibility::Visible) {
                return false;
            }
        }
        return true;
    };
    bool shown = false;
    _panel->visualTree().VisitDescendants([&](ui::Element& element) {
        shown = element.name() == name && shownWithAncestors(element);
        return !shown;
    });
    return shown;
}

engine::Result<std::string> App::NewestResetCode(const std::string& email)
{
    auto folder = _config.configuration.Text("site_outbox", "GARDEN_SITE_OUTBOX");
    if (!folder) {
        return folder.error();
    }
    if (!*folder) {
        return engine::Error{
            "type-reset-code needs the garden site's outbox folder: \"site_outbox\" in the configuration or "
            "GARDEN_SITE_OUTBOX (./garden run sets it for its local site)",
            ""};
    }
    const std::string& path = (*folder)->value;
    if (auto code = site::NewestResetCode(site::Outbox(path), email)) {
        return std::move(*code);
    }
    return engine::Error{fmt::format("no password reset code for \"{}\" in the outbox {}", email, path), ""};
}

engine::Result<void> App::LoadScene(const std::string& name)
{
    return _player->LoadScene(name);
}

engine::Result<void> App::SaveScreenshot(const std::string& file)
{
    return _screen->SaveScreenshot(file);
}

engine::Result<void> App::SetLocation(const script::Gps& gps)
{
    auto* sim = dynamic_cast<backends::sim::SimLocation*>(_player->Find<devices::LocationService>());
    if (!sim) {
        return engine::Error{"gps lines need the simulated location service (--location sim)", ""};
    }
    switch (gps.kind) {
        case script::Gps::Kind::Fix:
            sim->SetMode(backends::sim::SimLocation::Mode::Normal);
            sim->Feed(gps.latitude, gps.longitude,
                      gps.accuracy.value_or(backends::sim::SimLocation::kDefaultAccuracy));
            break;
        case script::Gps::Kind::Fail:
            sim->SetMode(backends::sim::SimLocation::Mode::Fail);
            break;
        case script::Gps::Kind::Initializing:
            sim->SetMode(backends::sim::SimLocation::Mode::StayInitializing);
            break;
    }
    return {};
}

engine::Result<void> App::ShowCamera(const std::string& source)
{
    auto* camera = dynamic_cast<backends::sim::PictureCamera*>(_player->Find<devices::Camera>());
    if (!camera) {
        return engine::Error{"camera lines need the picture camera (--camera picture)", ""};
    }
    return camera->Show(source == "none" ? source : ScriptFilePath(source, _config.assetsRoot));
}

engine::Result<void> App::SetPreference(const script::Preference& preference)
{
    auto* store = _player->Find<devices::PreferenceStore>();
    if (!store) {
        return engine::Error{"preference lines need a preference store", ""};
    }
    store->SetInt(preference.key, preference.value);
    if (!store->Flush()) {
        return engine::Error{"cannot save the preferences", ""};
    }
    return {};
}

engine::Result<void> App::DumpTree(const std::string& file)
{
    return WriteTreeDump(*_panel, _player->sceneName(), file);
}

void App::FollowWalk()
{
    auto* location = dynamic_cast<backends::sim::SimLocation*>(_player->Find<devices::LocationService>());
    const backends::sim::GardenWalk* walk = bluetooth().walk();
    const double now = _player->time().time;
    if (!location || !walk || (_lastWalkFix >= 0 && now - _lastWalkFix < 1)) {
        return;
    }
    if (const auto at = walk->FractionAt(now)) {
        const GeoPoint point = GardenPointAt(static_cast<float>(at->x), static_cast<float>(at->y));
        location->Feed(point.x, point.y);
        _lastWalkFix = now;
    }
}

Bluetooth& App::bluetooth() const
{
    return *_player->Find<Bluetooth>();  // the device table always has one
}

engine::Result<void> App::Advertise(const script::Beacon& beacon)
{
    return bluetooth().Advertise(beacon);
}

engine::Result<void> App::StartWalk(const std::string& file)
{
    return bluetooth().StartWalk(file);
}

engine::Result<void> App::SetBluetooth(script::Bluetooth::State state)
{
    return bluetooth().SetAdapter(state);
}

}  // namespace garden
