/*
 * Decides which backend serves each device facility in a run, makes it and hands it to the player.
 * Facilities() is the table: a row lists a facility's backends in order of preference, and Serve
 * or ServeBluetooth turns it into a Facility free of the interface type, with an `install`
 * function. Build first refuses unknown facility names, then walks the table: Choose picks a
 * backend from the command line, the configuration or the defaults, and `install` makes the
 * device. Row order matters, because a device may look up one installed before it. The finished
 * Devices owns the devices and delivers their news each frame.
 */
#include "garden-guide/devices.h"

#include "account/quillo_config.h"
#include "backends/linux/bluez_radio.h"
#include "backends/linux/curl_http.h"
#include "backends/linux/desktop_in_app_browser.h"
#include "backends/linux/file_preferences.h"
#include "backends/linux/sealed_credentials.h"
#include "backends/linux/secret_service_credentials.h"
#include "backends/linux/window_in_app_browser.h"
#include "backends/linux/xdg_open_browser.h"
#include "backends/sdl/pulse_vibration.h"
#include "backends/sdl/sdl_sound.h"
#include "backends/sim/memory_credentials.h"
#include "backends/sim/memory_preferences.h"
#include "backends/sim/offline_http.h"
#include "backends/sim/recording_browser.h"
#include "backends/sim/recording_in_app_browser.h"
#include "backends/sim/recording_vibration.h"
#include "garden-guide/bluetooth.h"
#include "garden-guide/sensing_backends.h"
#include "platform/devices/credential_store.h"
#include "platform/devices/external_browser.h"
#include "platform/devices/http.h"
#include "platform/devices/in_app_browser.h"
#include "platform/devices/preference_store.h"
#include "platform/devices/sound_output.h"
#include "platform/devices/vibration.h"
#include "platform/engine/log.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <functional>

namespace garden {
namespace {

// Whether a backend can serve here, given the configuration (where its daemon listens).
using Availability = bool (*)(const engine::Configuration&);

// One backend of a facility with its interface `Interface`.
template <class Interface>
struct Backend
{
    const char* name;
    // A backend that cannot be made from the configuration is an error at start.
    std::function<engine::Result<std::unique_ptr<Interface>>(const DeviceContext&)> make;
    // Reaches the world outside the run (launches a program, uses a radio): a headless run takes
    // it only when asked.
    bool outside = false;
    Availability available = nullptr;  // null: always
    bool onlyWhenAsked = false;        // never a default
    // Made when asked for even where it is not available: it reports the trouble itself (gpsd not
    // answering is a failed location service, a missing camera an empty device list).
    bool madeWhenAbsent = false;
};

// How a backend is chosen, beside its name.
struct ChoiceRules
{
    bool outside = false;
    Availability available = nullptr;  // null: always
    bool takesArgument = false;        // chosen as "NAME:ARGUMENT"
    bool onlyWhenAsked = false;        // never a default
    bool madeWhenAbsent = false;
};

// A table row: a facility's name (its key under "devices" and in --device) and its backends.
struct Facility
{
    struct Choice
    {
        std::string name;
        ChoiceRules rules;
    };
    std::string name;
    // In order of preference, with the last as the fallback, so the list must not be empty. An
    // index into it is also what `install` takes.
    std::vector<Choice> backends;
    // Makes backend `index` and provides it to the player as the facility's interface; an error
    // when it cannot start.
    std::function<engine::Result<std::unique_ptr<devices::Device>>(size_t index, const DeviceContext&,
                                                                   engine::Player&)>
        install;
};

// Builds a facility's row from typed backends. The Interface type survives only inside the
// `install` closure, which is what lets facilities of different interfaces share one table.
template <class Interface>
Facility Serve(const char* name, std::vector<Backend<Interface>> backends)
{
    Facility facility{name, {}, {}};
    for (const auto& backend : backends) {
        // Copies the fields that steer the choice, without the typed maker, so that Choose can
        // treat all facilities alike. A rule added to Backend has no effect until it is copied
        // here.
        facility.backends.push_back({backend.name,
                                     {.outside = backend.outside,
                                      .available = backend.available,
                                      .onlyWhenAsked = backend.onlyWhenAsked,
                                      .madeWhenAbsent = backend.madeWhenAbsent}});
    }
    // The backends are moved into the closure after the loop above has read them; both lists keep
    // the same order, so one index fits both.
    facility.install = [backends = std::move(backends)](size_t index, const DeviceContext& context,
                                                        engine::Player& player) {
        auto made = backends[index].make(context);
        if (!made) {
            return engine::Result<std::unique_ptr<devices::Device>>(made.error());
        }
        std::unique_ptr<Interface> device = std::move(made).value();
        // Provided while the pointer still has its Interface type, since that type is how others
        // find it. The player gets a plain pointer; ownership goes on to the caller as a Device.
        player.Provide<Interface>(device.get());
        return engine::Result<std::unique_ptr<devices::Device>>(
            std::unique_ptr<devices::Device>(std::move(device)));
    };
    return facility;
}

// The Bluetooth LE plug-in over one of its radios (see garden-guide/bluetooth.h).
Facility ServeBluetooth()
{
    using Kind = BleChoice::Kind;
    struct Row
    {
        const char* name;
        Kind kind;
        ChoiceRules rules;
    };
    // Static because the captureless `install` below reads it after this function has returned.
    // With nothing asked for, a window takes bluez when an adapter is present and otherwise sim; a
    // headless run takes sim.
    static const Row kRows[] = {
        {"bluez",
         Kind::BlueZ,
         {.outside = true,
          .available =
              [](const engine::Configuration&) { return backends::ble::BluezRadio::AdapterPresent(); }}},
        {"replay", Kind::Replay, {.takesArgument = true, .onlyWhenAsked = true}},
        {"none", Kind::None, {.onlyWhenAsked = true}},
        {"sim", Kind::Sim, {}},
    };
    Facility facility{"ble", {}, {}};
    for (const Row& row : kRows) {
        facility.backends.push_back({row.name, row.rules});
    }
    facility.install = [](size_t index, const DeviceContext& context,
                          engine::Player& player) -> engine::Result<std::unique_ptr<devices::Device>> {
        // The argument is empty except for replay, where it is the log file. Start itself provides
        // the plug-in to the player, so there is no Provide here.
        auto bluetooth =
            Bluetooth::Start(BleChoice{kRows[index].kind, context.argument}, context.beaconLog, player);
        if (!bluetooth) {
            return bluetooth.error();
        }
        return std::unique_ptr<devices::Device>(std::move(bluetooth.value()));
    };
    return facility;
}

// libcurl with the site's CA file ("ca_file", empty: the system's authorities) and its time-outs
// in seconds ("http_connect_timeout", "http_timeout").
engine::Result<std::unique_ptr<devices::HttpClient>> CurlHttpFrom(const DeviceContext& c)
{
    backends::linux::CurlHttp::Settings settings;
    auto ca = c.configuration.Text("ca_file", "GARDEN_CA_FILE");
    if (!ca) {
        return ca.error();
    }
    if (*ca) {
        settings.caFile = (*ca)->value;
    }
    for (auto [key, milliseconds] : {std::pair{"http_connect_timeout", &settings.connectTimeoutMs},
                                     std::pair{"http_timeout", &settings.totalTimeoutMs}}) {
        if (const engine::Json* value = c.configuration.Find(key)) {
            // is_number comes first so that get<double> meets numbers only. Zero and negative
            // values are refused, and 2.5 seconds becomes 2500 ms.
            if (!value->is_number() || value->get<double>() <= 0 || value->get<double>() > 3600) {
                return engine::Error{
                    fmt::format("setting '{}' must be a number of seconds from 0 to 3600", key),
                    c.configuration.Where(key)};
            }
            *milliseconds = long(value->get<double>() * 1000);
        }
    }
    return std::make_unique<backends::linux::CurlHttp>(std::move(settings));
}

// The garden-browser window, trusting the site's CA file ("ca_file") for the site's host only;
// pages it cannot show go to the external browser.
engine::Result<std::unique_ptr<devices::InAppBrowser>> BrowserWindowFrom(const DeviceContext& c)
{
    // Found only if the browser facility was installed before this one, which the table's order
    // ensures.
    auto* external = c.player.Find<devices::ExternalBrowser>();
    if (!external) {
        return engine::Error{"the in-app browser's window needs the external browser", ""};
    }
    auto ca = c.configuration.Text("ca_file", "GARDEN_CA_FILE");
    if (!ca) {
        return ca.error();
    }
    backends::linux::WindowInAppBrowser::Settings settings{
        .program = GARDEN_BROWSER_PROGRAM,
        .site = {QuilloConfig::server, *ca ? (*ca)->value : ""},
        .dataFolder = backends::linux::WindowInAppBrowser::DefaultDataFolder(),
    };
    // Passes the external browser by reference: it must live as long as the window may hand it a
    // page.
    return std::make_unique<backends::linux::WindowInAppBrowser>(std::move(settings), *external, c.record);
}

// SDL audio on `driver` ("dummy" plays into nothing), clips under the run's assets.
std::unique_ptr<devices::SoundOutput> MakeSound(const char* driver, const DeviceContext& c)
{
    engine::Player& player = c.player;
    // The clip's path is resolved through the player when it is asked for, not here; the lambda
    // holds a reference, so the player must still exist then.
    return std::make_unique<backends::sdl::SdlSound>(
        driver, c.record, [&player](const std::string& clip) { return player.AssetPath(clip); });
}

// Every device facility, each with its backends, the simulated one last. Adding a facility: its
// interface in src/platform/devices/, its backends in src/backends/*/, and one row here.
const std::vector<Facility>& Facilities()
{
    using namespace backends;
    namespace sensing = sensing_backends;
    // Built on the first call and shared from then on. The positional values after a backend's
    // maker are outside, available, onlyWhenAsked and madeWhenAbsent: gpsd has true, GpsdAnswers,
    // false, true, so a headless run skips it, a window takes it when the daemon answers, and
    // asking for it by name makes it either way. The last backend of a row carries no conditions,
    // which leaves each facility a default that can be taken.
    static const std::vector<Facility> kFacilities = {
        Serve<devices::ExternalBrowser>(
            "browser",
            {
                {"xdg-open",
                 [](const DeviceContext& c) { return std::make_unique<linux::XdgOpenBrowser>(c.record); },
                 true, [](const engine::Configuration&) { return linux::XdgOpenBrowser::Available(); }},
                {"sim",
                 [](const DeviceContext& c) { return std::make_unique<sim::RecordingBrowser>(c.record); }},
            }),
        Serve<devices::PreferenceStore>(
            "preferences",
            {
                {"file",
                 [](const DeviceContext&) {
                     // With no conditions on it, this is the default in a window and in a headless
                     // run alike; "memory" has to be asked for.
                     return std::make_unique<linux::FilePreferences>(linux::FilePreferences::DefaultPath());
                 }},
                {"memory", [](const DeviceContext&) { return std::make_unique<sim::MemoryPreferences>(); }},
            }),
        Serve<devices::CredentialStore>(
            "credentials",
            {
                // The desktop's keyring where the session has one (never headless unless asked).
                {"secret-service",
                 [](const DeviceContext&) -> engine::Result<std::unique_ptr<devices::CredentialStore>> {
                     // Offered decides whether the keyring can be used; if opening it then fails,
                     // the start ends with that error and does not fall back to the file.
                     auto opened = linux::SecretServiceCredentials::Open();
                     if (!opened) {
                         return opened.error();
                     }
                     return std::unique_ptr<devices::CredentialStore>(std::move(opened).value());
                 },
                 true, [](const engine::Configuration&) { return linux::SecretServiceCredentials::Offered(); }},
                {"file",
                 [](const DeviceContext&) {
                     // The default when the keyring is not offered or the run is headless. The
                     // store and its key have separate paths.
                     return std::make_unique<linux::SealedFileCredentials>(
                         linux::SealedFileCredentials::DefaultPath(),
                         linux::SealedFileCredentials::DefaultKeyPath());
                 }},
                {"memory", [](const DeviceContext&) { return std::make_unique<sim::MemoryCredentials>(); }},
            }),
        ServeBluetooth(),
        Serve<devices::LocationService>("location",
                                        {
                                            {"gpsd", sensing::Gpsd, true, sensing::GpsdAnswers, false, true},
                                            {"none", sensing::NoLocation, false, nullptr, true},
                                            {"sim", sensing::SimLocation},
                                        }),
        Serve<devices::Camera>("camera",
                               {
                                   {"v4l2", sensing::V4l2, true, sensing::V4l2Present, false, true},
                                   {"none", sensing::NoCamera, false, nullptr, true},
                                   {"picture", sensing::PictureCamera},
                               }),
        Serve<devices::QRDecoder>("qr", {{"zxing", sensing::ZXing}}),
        Serve<devices::HttpClient>(
            "http",
            {
                {"curl", CurlHttpFrom},
                {"offline", [](const DeviceContext&) { return std::make_unique<sim::OfflineHttp>(); }},
            }),
        // The pulse shows on the window: a headless run has nobody to see it.
        Serve<devices::Vibration>(
            "vibration",
            {
                {"pulse",
                 [](const DeviceContext& c) { return std::make_unique<sdl::PulseVibration>(c.record); },
                 true},
                {"sim",
                 [](const DeviceContext& c) { return std::make_unique<sim::RecordingVibration>(c.record); }},
            }),
        Serve<devices::SoundOutput>(
            "sound",
            {
                // Where the desktop has no output it is silent, with one warning: checking first would
                // start SDL's audio twice, and its ALSA driver takes up to 0.1 s to end.
                {"sdl", [](const DeviceContext& c) { return MakeSound("", c); }, true},
                {"dummy", [](const DeviceContext& c) { return MakeSound("dummy", c); }},
            }),
        // After the external browser, which the desktop's in-app browser hands pages to.
        Serve<devices::InAppBrowser>(
            "in-app-browser",
            {
                {"window", BrowserWindowFrom, true,
                 [](const engine::Configuration&) {
                     // Must test the same program that BrowserWindowFrom is given, or the window
                     // could be chosen without being able to open.
                     return linux::WindowInAppBrowser::Available(GARDEN_BROWSER_PROGRAM);
                 }},
                {"desktop",
                 [](const DeviceContext& c) -> engine::Result<std::unique_ptr<devices::InAppBrowser>> {
                     // Reached as a default when the browser program is missing but xdg-open is
                     // there. It relies on the table's order to find the external browser, as the
                     // window does.
                     auto* external = c.player.Find<devices::ExternalBrowser>();
                     if (!external) {
                         return engine::Error{"the desktop's in-app browser needs the external browser", ""};
                     }
                     return std::make_unique<linux::DesktopInAppBrowser>(*external);
                 },
                 true, [](const engine::Configuration&) { return linux::XdgOpenBrowser::Available(); }},
                {"sim", [](const DeviceContext&
                               c) { return std::make_unique<sim::RecordingInAppBrowser>(c.record); }},
            }),
    };
    return kFacilities;
}

std::vector<std::string> NamesOf(const Facility& facility)
{
    std::vector<std::string> names;
    for (const auto& backend : facility.backends) {
        // A bare "replay" would not be accepted, so the list shows "replay:FILE".
        names.push_back(backend.rules.takesArgument ? backend.name + ":FILE" : backend.name);
    }
    return names;
}

// The backend asked for: the command line's, else the configuration's "devices" object's; with
// where it was asked, for an error.
engine::Result<std::optional<engine::Setting>> Asked(const Facility& facility,
                                                     const engine::Configuration& configuration,
                                                     const DeviceChoices& choices)
{
    // The command line wins; the configuration's entry for this facility is not read then.
    if (auto it = choices.find(facility.name); it != choices.end()) {
        return std::optional<engine::Setting>(engine::Setting{it->second, "--device"});
    }
    const engine::Json* all = configuration.Find("devices");
    // Not asked is a success holding an empty optional, which sends Choose to the defaults; the
    // error result is kept for a value that is not a text.
    if (!all || !all->contains(facility.name)) {
        return std::optional<engine::Setting>();
    }
    const engine::Json& value = all->at(facility.name);
    const std::string where = configuration.Where("devices");
    if (!value.is_string()) {
        return engine::Error{fmt::format("the backend of device '{}' must be a text", facility.name), where};
    }
    return std::optional<engine::Setting>(engine::Setting{value.get<std::string>(), where});
}

struct Chosen
{
    size_t index = 0;
    std::string argument;
};

// Whether `asked` names `backend`, and the argument it carries ("replay:walk.log" -> "walk.log").
bool Names(const Facility::Choice& backend, const std::string& asked, std::string& argument)
{
    if (!backend.rules.takesArgument) {
        return asked == backend.name;
    }
    const std::string prefix = backend.name + ":";
    // The size test refuses "replay:" with nothing after it, and Choose then reports it as
    // unknown. `argument` is written only on a match.
    if (asked.size() <= prefix.size() || asked.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    argument = asked.substr(prefix.size());
    return true;
}

// The backend that serves `facility` in this run.
engine::Result<Chosen> Choose(const Facility& facility, const engine::Configuration& configuration,
                              const DeviceChoices& choices, bool headless)
{
    // Two modes share the loop below. With a backend asked for, the first one of that name is
    // taken or refused, and the headless and onlyWhenAsked rules do not apply; otherwise the first
    // backend that these rules and its availability allow is taken.
    auto asked = Asked(facility, configuration, choices);
    if (!asked) {
        return asked.error();
    }
    const auto available = [&configuration](const Facility::Choice& backend) {
        return !backend.rules.available || backend.rules.available(configuration);
    };
    std::string missing;  // a real backend a window could not have
    for (size_t i = 0; i < facility.backends.size(); ++i) {
        const auto& backend = facility.backends[i];
        if (*asked) {
            Chosen chosen{i, {}};
            if (!Names(backend, (*asked)->value, chosen.argument)) {
                continue;
            }
            // Asking for gpsd while no daemon answers passes this test and yields a device that
            // reports the failure; asking for a keyring the session lacks ends the start with this
            // error.
            if (!backend.rules.madeWhenAbsent && !available(backend)) {
                return engine::Error{fmt::format("the backend '{}' of device '{}' is not available here",
                                                 backend.name, facility.name),
                                     (*asked)->where};
            }
            return chosen;
        }
        // Asked only when it could be taken: finding out may cost time (a radio's bus).
        if (backend.rules.onlyWhenAsked || (headless && backend.rules.outside)) {
            continue;
        }
        if (available(backend)) {
            // Logged only when the last backend is reached after another was unavailable: a window
            // without an adapter goes from bluez to sim and says so, while a missing keyring leads
            // to "file", which is not last, and logs nothing. Backends skipped by the rules above
            // never set `missing`, so a headless run does not log this for them.
            if (!missing.empty() && i + 1 == facility.backends.size()) {
                engine::Log::Info("{}: {} is not available here; the simulated one stands in", facility.name,
                                  missing);
            }
            return Chosen{i, {}};
        }
        // Overwritten by each unavailable backend, so the message names the last one tried.
        missing = backend.name;
    }
    // With something asked for, the loop runs to its end only when no name matched.
    if (*asked) {
        return engine::Error{fmt::format("unknown backend '{}' of device '{}' (choose from {})",
                                         (*asked)->value, facility.name, fmt::join(NamesOf(facility), ", ")),
                             (*asked)->where};
    }
    // A guard: with the present table the loop has already returned, since every last backend is
    // unconditional. It assumes the list has at least one entry.
    return Chosen{facility.backends.size() - 1, {}};  // the simulated one
}

// Every facility asked for must exist.
engine::Result<void> CheckFacilities(const engine::Configuration& configuration, const DeviceChoices& choices)
{
    // Choose looks up known facilities only, so a misspelt name such as "camra=none" would be
    // ignored without this check.
    auto known = [](const std::string& name) {
        for (const Facility& facility : Facilities()) {
            if (facility.name == name) {
                return true;
            }
        }
        return false;
    };
    auto unknown = [&](const std::string& name, std::string where) {
        return engine::Error{fmt::format("unknown device '{}' (devices: {})", name, Devices::Describe()),
                             std::move(where)};
    };
    for (const auto& [name, backend] : choices) {
        if (!known(name)) {
            return unknown(name, "--device");
        }
    }
    const engine::Json* all = configuration.Find("devices");
    if (!all) {
        return {};
    }
    // Tested before items() below and before Asked looks inside, as both expect an object of
    // names.
    if (!all->is_object()) {
        return engine::Error{"setting 'devices' must be an object of device names and backends",
                             configuration.Where("devices")};
    }
    // Checks the names only; whether the backend exists is for Choose to find out.
    for (const auto& [name, backend] : all->items()) {
        if (!known(name)) {
            return unknown(name, configuration.Where("devices"));
        }
    }
    return {};
}

}  // namespace

// An error at any step ends the build, and the devices made so far are destroyed with `built`.
engine::Result<std::unique_ptr<Devices>> Devices::Build(engine::Player& player,
                                                        const engine::Configuration& configuration,
                                                        const DeviceChoices& choices, bool headless,
                                                        const std::string& beaconLog)
{
    if (auto checked = CheckFacilities(configuration, choices); !checked) {
        return checked.error();
    }
    auto record = devices::ActionRecord::FromEnvironment();
    if (!record) {
        return record.error();
    }
    std::unique_ptr<Devices> built(new Devices());
    // Made before the loop because backends are given the record; on the heap, it keeps its
    // address when `built` is handed to the caller.
    built->_record = std::make_unique<devices::ActionRecord>(std::move(record.value()));
    std::vector<std::string> summary;
    for (const Facility& facility : Facilities()) {
        auto chosen = Choose(facility, configuration, choices, headless);
        if (!chosen) {
            return chosen.error();
        }
        const DeviceContext context{configuration, *built->_record,  player,
                                    headless,      chosen->argument, beaconLog};
        // Has to happen inside this loop, one facility after another: the in-app browser's maker
        // looks up the external browser that an earlier turn provided.
        auto device = facility.install(chosen->index, context, player);
        if (!device) {
            return device.error();
        }
        const std::string& backend = facility.backends[chosen->index].name;
        built->_devices.emplace_back(facility.name, std::move(device.value()));
        built->_backends[facility.name] = backend;
        summary.push_back(facility.name + "=" + backend);
    }
    engine::Log::Info("Devices: {}", fmt::join(summary, ", "));
    // Added last, so a failed build leaves no hook behind. The hook holds a plain pointer that
    // stays right when the unique_ptr is returned, but the Devices must live as long as the player
    // runs frames.
    player.AddFrameHook(engine::FramePhase::Devices, [devices = built.get()] { devices->Deliver(); });
    return built;
}

Devices::~Devices() = default;

// Runs in the player's Devices phase, in the order of the table; Bluetooth, for one, uses its turn
// to pump its plug-in at the player's game time.
void Devices::Deliver()
{
    for (auto& [facility, device] : _devices) {
        device->Deliver();
    }
}

std::string Devices::BackendOf(std::string_view facility) const
{
    auto it = _backends.find(std::string(facility));
    // Gives the bare name, "replay" without its file, and an empty string for a facility that is
    // not in the table.
    return it == _backends.end() ? std::string() : it->second;
}

std::string Devices::Describe()
{
    std::vector<std::string> rows;
    for (const Facility& facility : Facilities()) {
        // An entry reads like "ble (bluez, replay:FILE, none, sim)"; the error for an unknown
        // device shows the joined list.
        rows.push_back(fmt::format("{} ({})", facility.name, fmt::join(NamesOf(facility), ", ")));
    }
    return fmt::format("{}", fmt::join(rows, "; "));
}

}  // namespace garden
