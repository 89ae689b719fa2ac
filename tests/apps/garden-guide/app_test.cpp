#include "garden-guide/app.h"
#include "garden-site/reset_mail.h"

#include "platform/engine/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

using namespace garden;

namespace {

struct AppTest : ::testing::Test
{
    TempDir temp;
    std::filesystem::path folder;
    engine::CaptureLog log;

    void SetUp() override
    {
        folder = temp.path();
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);  // no preferences of the machine's user
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    std::string File(const char* name) const { return (folder / name).string(); }
    std::string Script(const std::string& text) const
    {
        std::ofstream(folder / "script.txt") << text;
        return File("script.txt");
    }
    int Run(AppOptions options)
    {
        options.headless = true;
        if (options.scene.empty()) {
            options.scene = "Hello";
        }
        return App(std::move(options)).Run();
    }
    // Plays a shipped script headless from the test's folder, where it writes under out/.
    int RunShippedScript(const char* name, AppOptions options = {})
    {
        options.script = std::string(GARDEN_ASSETS_DIR) + "/scripts/" + name;
        options.scene = "";
        options.headless = true;
        const auto here = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        const int code = App(std::move(options)).Run();
        std::filesystem::current_path(here);
        return code;
    }
};

nlohmann::json ReadJson(const std::string& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// The first element of a dumped tree with this name, depth first; null for none.
nlohmann::json Named(const nlohmann::json& element, const std::string& name)
{
    if (element.value("name", "") == name) {
        return element;
    }
    for (const nlohmann::json& child : element.value("children", nlohmann::json::array())) {
        if (nlohmann::json found = Named(child, name); !found.is_null()) {
            return found;
        }
    }
    return nullptr;
}

TEST_F(AppTest, HeadlessScriptDrivesTheSceneAndCaptures)
{
    AppOptions options;
    options.width = 540;
    options.height = 960;
    options.script = Script(
        "# the start button\nframes 2\ntap Explore the garden\ntap StartButton\n"
        "screenshot " +
        File("shot.png") + "\ndump " + File("tree.json") + "\n");
    options.dumpTree = File("final.json");
    EXPECT_EQ(Run(options), 1) << log.Dump();  // no element is named "Explore the garden"
    EXPECT_TRUE(log.Has(File("script.txt") + ":3: no visible element \"Explore the garden\" to tap"))
        << log.Dump();
    EXPECT_FALSE(std::filesystem::exists(File("shot.png")));

    // A pin tapped on the map: the tree dumped before and after shows what the tap changed.
    options.scene = "Map";
    options.script =
        Script("wait 0.3\ndump " + File("before.json") + "\ntap Damask Rose\nwait 0.3\nscreenshot " +
               File("shot.png") + "\ndump " + File("tree.json") + "\n");
    log.Clear();
    EXPECT_EQ(Run(options), 0) << log.Dump();
    EXPECT_TRUE(std::filesystem::file_size(File("shot.png")) > 1000);
    const nlohmann::json before = ReadJson(File("before.json"));
    const nlohmann::json after = ReadJson(File("tree.json"));
    EXPECT_EQ(after["scene"], "Map");
    EXPECT_EQ(after["panel"]["scale"], 0.5);
    EXPECT_EQ(Named(before["root"], "DrawerContainer")["display"], "none");
    EXPECT_EQ(Named(after["root"], "DrawerContainer")["display"], "flex");
    EXPECT_EQ(Named(before["root"], "Title")["text"], "");
    EXPECT_EQ(Named(after["root"], "Title")["text"], "Damask Rose");
    EXPECT_EQ(Named(after["root"], "DrawerPanel")["translate"]["y"], 0);
    EXPECT_TRUE(std::filesystem::exists(File("final.json")));
}

// The map pinched to its highest zoom and captured at once, in a run that draws its frames as a
// window would (--stats), while the sharper level's tiles are still being read: the screenshot is
// the one taken a second later, and the one of a run that drew no frame before it.
TEST_F(AppTest, AScreenshotRightAfterAZoomShowsTheTilesTheZoomNeeds)
{
    auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    AppOptions options;
    options.scene = "Map";
    const std::string pinch = "wait 0.3\npinch 540 960 200 560 0.3\n";
    options.script = Script(pinch + "screenshot " + File("at_once.png") + "\nwait 1\nscreenshot " +
                            File("later.png") + "\n");
    options.stats = File("stats.json");
    ASSERT_EQ(Run(options), 0) << log.Dump();
    options.stats.clear();
    options.script = Script(pinch + "screenshot " + File("undrawn.png") + "\n");
    ASSERT_EQ(Run(options), 0) << log.Dump();
    const std::string atOnce = bytes(File("at_once.png"));
    EXPECT_GT(atOnce.size(), 1000u);
    EXPECT_TRUE(atOnce == bytes(File("later.png")));
    EXPECT_TRUE(atOnce == bytes(File("undrawn.png")));
}

TEST_F(AppTest, BadScriptLineStopsBeforeAnythingRuns)
{
    AppOptions options;
    options.script = Script("frames 1\nscreenshot " + File("early.png") + "\nzoom 2\n");
    options.screenshot = File("final.png");
    EXPECT_EQ(Run(options), 1);
    EXPECT_TRUE(log.Has(File("script.txt") + ":3: unknown command \"zoom\"")) << log.Dump();
    EXPECT_FALSE(std::filesystem::exists(File("early.png")));
    EXPECT_FALSE(std::filesystem::exists(File("final.png")));
}

TEST_F(AppTest, UnknownSceneIsAnError)
{
    AppOptions options;
    options.scene = "Nowhere";
    EXPECT_EQ(Run(options), 1);
    EXPECT_EQ(log.CountContaining("cannot load scene \"Nowhere\""), 1) << log.Dump();
    // Said once, with the file it looked for.
    const std::string dump = log.Dump();
    EXPECT_EQ(dump.find("cannot load scene"), dump.rfind("cannot load scene")) << dump;
    EXPECT_EQ(log.CountContaining("Nowhere.json: cannot load scene \"Nowhere\": cannot open file"), 1)
        << dump;
}

// --stats: every frame counted, the first apart, each phase's figures ordered, the phases within
// the frame and covering it; the draw phases in the frames a window would draw (those the tap
// changes), not in every frame.
TEST_F(AppTest, StatsReportEachFramePhaseOfAHeadlessRun)
{
    AppOptions options;
    options.script = Script("frames 2\ntap StartButton\n");
    options.frames = 30;
    options.stats = File("stats.json");
    ASSERT_EQ(Run(options), 0) << log.Dump();
    std::ifstream file(options.stats);
    const auto stats = nlohmann::json::parse(file);
    EXPECT_EQ(stats["frames"], 30);
    const auto& frame = stats["frame"];
    EXPECT_EQ(frame["frames"], 29);
    EXPECT_GT(stats["first"]["phases"]["raster"].get<double>(), 0);  // the first frame is drawn
    double sumOfMaxima = 0;
    for (const char* phase :
         {"input", "devices", "update", "tasks", "layout", "drawWalk", "raster", "present"}) {
        SCOPED_TRACE(phase);
        const auto& times = stats["phases"][phase];
        ASSERT_TRUE(times.is_object()) << stats.dump(2);
        const double p50 = times["p50"];
        const double p99 = times["p99"];
        const double max = times["max"];
        EXPECT_LE(0, p50);
        EXPECT_LE(p50, p99);
        EXPECT_LE(p99, max);
        EXPECT_LE(max, frame["max"].get<double>());
        sumOfMaxima += max;
    }
    EXPECT_GE(sumOfMaxima, frame["p50"].get<double>()) << stats.dump(2);
    for (const char* everyFrame : {"input", "devices", "update", "tasks", "layout"}) {
        EXPECT_EQ(stats["phases"][everyFrame]["frames"], 29) << everyFrame;
    }
    const int drawn = stats["phases"]["drawWalk"]["frames"];
    EXPECT_GE(drawn, 1);
    EXPECT_LT(drawn, 29);
    EXPECT_EQ(stats["drawn"]["frames"], drawn);
    EXPECT_LE(stats["drawn"]["max"].get<double>(), frame["max"].get<double>());
    EXPECT_EQ(stats["phases"]["raster"]["frames"], drawn);
    EXPECT_EQ(stats["phases"]["present"]["frames"], drawn);
}

// A script's screenshots are no part of the frames timed: with them in frames that show nothing
// new, the same frames are drawn as without them, and the screenshots are still written.
TEST_F(AppTest, StatsLeaveAScriptsScreenshotsOutOfTheFrames)
{
    auto drawn = [&](const std::string& between) {
        AppOptions options;
        options.script = Script("frames 10\n" + between + "frames 5\n" + between + "frames 5\n");
        options.stats = File("stats.json");
        EXPECT_EQ(Run(options), 0) << log.Dump();
        const auto stats = ReadJson(options.stats);
        std::vector<int> frames;
        for (const char* phase : {"drawWalk", "raster", "present"}) {
            frames.push_back(stats["phases"][phase]["frames"]);
        }
        frames.push_back(stats["drawn"]["frames"]);
        return frames;
    };
    const std::vector<int> plain = drawn("frames 1\n");
    const std::vector<int> captured = drawn("screenshot " + File("shot.png") + "\n");
    EXPECT_EQ(captured, plain);
    EXPECT_GT(std::filesystem::file_size(File("shot.png")), 0u);
}

// A headless run stopped by SIGTERM ends as at the end of its frames: the figures of the frames run
// are written.
TEST_F(AppTest, AHeadlessRunStoppedBySigtermWritesTheStatsOfItsFrames)
{
    using namespace std::chrono_literals;
    AppOptions options;
    options.script = Script("frames 3\nscreenshot " + File("shot.png") + "\n");
    options.frames = 100000;
    options.stats = File("stats.json");
    // Sent once the screenshot shows that frames run.
    std::thread stopper([&] {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!std::filesystem::exists(File("shot.png")) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        kill(getpid(), SIGTERM);
    });
    const int code = Run(options);
    stopper.join();
    EXPECT_EQ(code, 0) << log.Dump();
    const auto stats = ReadJson(options.stats);
    EXPECT_GE(stats["frames"].get<int>(), 4) << stats.dump(2);
    EXPECT_LT(stats["frames"].get<int>(), 100000) << stats.dump(2);
}

TEST_F(AppTest, AStatsFileThatCannotBeWrittenStopsTheStart)
{
    AppOptions options;
    options.script = Script("frames 1\nscreenshot " + File("shot.png") + "\n");
    options.stats = File("missing/stats.json");
    EXPECT_EQ(Run(options), 1);
    EXPECT_TRUE(log.Has(options.stats + ": cannot write the frame statistics: No such file or directory"))
        << log.Dump();
    EXPECT_FALSE(std::filesystem::exists(File("shot.png")));
}

// The map screen's GPS on the run's location service: the script's gps lines drive the simulated
// one; --location none leaves it without a service that starts.
TEST_F(AppTest, GpsLinesAndTheLocationFlagReachTheMapScreensGps)
{
    struct Case
    {
        const char* name;
        const char* script;
        const char* location;  // --location, empty: none given
        const char* line;      // logged
    } cases[] = {
        {"fails", "gps fail\nwait 0.1\n", "",
         "Unable to determine device location. Failed with status Failed"},
        {"never comes up", "gps initializing\nwait 16\n", "", "Timed out"},
        {"none", "wait 0.1\n", "none", "Unable to determine device location. Failed with status Stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        AppOptions options;
        options.scene = "Map";
        options.script = Script(c.script);
        if (*c.location) {
            options.devices["location"] = c.location;
        }
        EXPECT_EQ(Run(options), 0) << log.Dump();
        EXPECT_EQ(log.Count(c.line), 1) << log.Dump();
        EXPECT_EQ(log.CountContaining(std::string("location=") + (*c.location ? c.location : "sim")), 1);
    }
}

// The simulated walk moves the GPS position too: the location service runs from the walk's
// first step, so the map screen's GPS never waits.
TEST_F(AppTest, TheSimulatedWalkMovesTheGpsPosition)
{
    AppOptions options;
    options.scene = "Map";
    options.script = Script("walk walks/flower_garden.json\nwait 2\n");
    EXPECT_EQ(Run(options), 0) << log.Dump();
    EXPECT_EQ(log.Count("."), 0) << log.Dump();

    log.Clear();
    options.script = Script("wait 2\n");
    EXPECT_EQ(Run(options), 0) << log.Dump();
    EXPECT_GE(log.Count("."), 2) << "without a walk the location service has no fix";
}

TEST_F(AppTest, CameraLinesNeedThePictureCameraAndAReadablePicture)
{
    AppOptions options;
    options.scene = "Map";
    options.script = Script("camera none\ncamera " + File("missing.png") + "\n");
    EXPECT_EQ(Run(options), 1);
    EXPECT_EQ(log.CountContaining("script.txt:2: " + File("missing.png") + ": cannot read the picture"), 1)
        << log.Dump();

    log.Clear();
    options.script = Script("camera none\n");
    options.devices["camera"] = "none";
    EXPECT_EQ(Run(options), 1);
    EXPECT_EQ(log.CountContaining("script.txt:1: camera lines need the picture camera (--camera picture)"), 1)
        << log.Dump();
}

TEST_F(AppTest, StartsOnTheMenuWhenTheAssetsHaveIt)
{
    std::filesystem::create_directories(folder / "scenes");
    EXPECT_EQ(App::StartScene(folder.string()), "Hello");
    std::ofstream(folder / "scenes/Map.json") << "{}";
    EXPECT_EQ(App::StartScene(folder.string()), "Map");
    std::ofstream(folder / "scenes/Menu.json") << "{}";
    EXPECT_EQ(App::StartScene(folder.string()), "Menu");
    EXPECT_EQ(App::StartScene(GARDEN_ASSETS_DIR), "Menu");
}

// A landscape screen gets a landscape panel, and the map fills it: a script's coordinates reach
// every part of the screen.
TEST_F(AppTest, HeadlessLandscapeSizeGivesALandscapePanel)
{
    AppOptions options;
    options.scene = "Map";
    options.width = 1920;
    options.height = 1080;
    options.frames = 20;
    options.dumpTree = File("tree.json");
    ASSERT_EQ(Run(options), 0) << log.Dump();
    std::ifstream tree(File("tree.json"));
    auto json = nlohmann::json::parse(tree);
    EXPECT_EQ(json["panel"]["width"], 1920.0);
    EXPECT_EQ(json["panel"]["height"], 1080.0);
    EXPECT_EQ(json["panel"]["scale"], 1.0);
    const auto& viewport = json["root"]["children"][0]["children"][0]["children"][0];
    ASSERT_EQ(viewport["name"], "MapScrollView");
    EXPECT_EQ(viewport["world"],
              (nlohmann::json{{"x", 0.0}, {"y", 0.0}, {"width", 1920.0}, {"height", 1080.0}}));
}

// --until-shown ends the run after the first frame that shows the element (a pin comes 0.1 s into
// the map) and prints when that was; an element never shown leaves the run its frames.
TEST_F(AppTest, UntilShownStopsAfterTheFirstFrameShowingTheElement)
{
    std::ifstream garden(std::string(GARDEN_ASSETS_DIR) + "/garden/garden.json");
    const std::string pin = nlohmann::json::parse(garden)["categories"][0]["pois"][0]["title"];
    struct Case
    {
        std::string name;
        bool shown;
    };
    for (const Case& c : {Case{pin, true}, Case{"No such element", false}}) {
        SCOPED_TRACE(c.name);
        AppOptions options;
        options.scene = "Map";
        options.untilShown = c.name;
        options.frames = 30;
        options.dumpTree = File("tree.json");
        testing::internal::CaptureStdout();
        ASSERT_EQ(Run(options), 0) << log.Dump();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("first frame showing \"" + c.name + "\": ") == 0, c.shown) << out;
        std::ifstream tree(File("tree.json"));
        const std::string dump(std::istreambuf_iterator<char>(tree), {});
        EXPECT_NE(dump.find("\"" + pin + "\""), std::string::npos) << "the pins are built by then";
    }
}

// The garden's files are read on a worker beside the window's opening: a garden file with an error
// is still the one error line at its place, the map shows without its pins, and the run ends
// cleanly; so does a start that fails after the read began.
TEST_F(AppTest, GardenReadBesideTheStartReportsItsErrorAtItsPlace)
{
    namespace fs = std::filesystem;
    const fs::path assets = folder / "assets";
    fs::create_directories(assets / "garden");
    for (const auto& entry : fs::directory_iterator(GARDEN_ASSETS_DIR)) {
        if (entry.path().filename() != "garden") {
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator(fs::path(GARDEN_ASSETS_DIR) / "garden")) {
        if (entry.path().filename() != "garden.json") {
            fs::create_symlink(entry.path(), assets / "garden" / entry.path().filename());
        }
    }
    std::ofstream(assets / "garden/garden.json")
        << "{\n  \"categories\": [\n    { \"name\": \"Trees\", }\n  ]\n}\n";
    std::ofstream(folder / "config.json") << nlohmann::json{{"assets", assets.string()}}.dump();
    AppOptions options;
    options.config = File("config.json");
    options.scene = "Map";
    options.frames = 12;  // past the pins' 0.1 s
    options.dumpTree = File("tree.json");
    EXPECT_EQ(Run(options), 0) << log.Dump();
    EXPECT_EQ(log.CountContaining((assets / "garden/garden.json").string() + ":3:24: malformed JSON"), 1)
        << log.Dump();
    EXPECT_TRUE(fs::exists(File("tree.json")));

    log.Clear();
    options.scene = "Nowhere";
    EXPECT_EQ(Run(options), 1);
    EXPECT_EQ(log.CountContaining("cannot load scene \"Nowhere\""), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("malformed JSON"), 0) << "nobody took the read: " << log.Dump();
}

}  // namespace

namespace {

TEST_F(AppTest, MapScreenScansTheSimulatedWalkAndRecordsIt)
{
    AppOptions options;
    options.scene = "Map";
    options.script = Script("bluetooth off\nwalk walks/flower_garden.json\nwait 12\n");
    options.recordBeacons = File("walk.log");
    EXPECT_EQ(Run(options), 0) << log.Dump();
    EXPECT_EQ(log.Count("Error: Bluetooth LE Not Enabled"), 1) << log.Dump();
    EXPECT_GE(log.Count("new beacon item"), 1) << log.Dump();
    std::ifstream recorded(File("walk.log"));
    std::string first;
    ASSERT_TRUE(std::getline(recorded, first));
    EXPECT_NE(first.find(" e2c56db5-dffb-48d2-b060-d0f5a71096e0 3 "), std::string::npos) << first;

    // The recording played back hears the same beacons.
    const int heard = log.Count("new beacon item");
    log.Clear();
    AppOptions replay;
    replay.scene = "Map";
    replay.devices["ble"] = "replay:" + File("walk.log");
    replay.frames = 12 * 60;
    EXPECT_EQ(Run(replay), 0) << log.Dump();
    EXPECT_EQ(log.Count("new beacon item"), heard) << log.Dump();
}

TEST_F(AppTest, BluetoothLinesNeedTheSimulatedPlugin)
{
    AppOptions options;
    options.devices["ble"] = "none";
    options.script = Script("frames 1\nbeacon e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -60 -59\n");
    EXPECT_EQ(Run(options), 1);
    EXPECT_TRUE(
        log.Has(File("script.txt") + ":2: beacon needs the simulated Bluetooth LE plug-in, not --ble none"))
        << log.Dump();
}

std::string Contents(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The app as a visitor meets it: the menu, the settings overlay stored in a fresh config folder,
// the map and its back button, the shop in the external browser.
TEST_F(AppTest, MenuSettingsMapAndBackWithAFreshConfigFolder)
{
    setenv("GARDEN_SHOP_HOST", "shop.anthemiongarden.gr", 1);
    setenv("GARDEN_RECORD", File("record.jsonl").c_str(), 1);
    AppOptions options;
    options.scene = "";
    options.script = Script(
        "frames 2\n"
        "dump " +
        File("menu.json") +
        "\n"
        "tap SettingsButton\nframes 1\ntap Vibration\ntap CloseButton\n"
        "tap ShopButton\n"
        "tap ExploreButton\nwait 0.3\n"
        "dump " +
        File("map.json") +
        "\n"
        "tap BackButton\nframes 2\n"
        "dump " +
        File("back.json") + "\n");
    options.headless = true;
    const int code = App(std::move(options)).Run();
    unsetenv("GARDEN_SHOP_HOST");
    unsetenv("GARDEN_RECORD");
    ASSERT_EQ(code, 0) << log.Dump();

    auto scene = [&](const char* file) { return nlohmann::json::parse(Contents(folder / file))["scene"]; };
    EXPECT_EQ(scene("menu.json"), "Menu");
    EXPECT_EQ(scene("map.json"), "Map");
    EXPECT_EQ(scene("back.json"), "Menu");
    EXPECT_EQ(nlohmann::json::parse(Contents(folder / "config/garden-guide/preferences.json")),
              (nlohmann::json{{"Beacons", 1}, {"Vibration", 0}, {"SoundEffects", 1}}));
    EXPECT_EQ(Contents(folder / "record.jsonl"),
              "{\"device\":\"external-browser\",\"url\":\"https://shop.anthemiongarden.gr/\"}\n");
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << log.Dump();
}

// The settings' toggles are visible themselves; their overlay hides them until it is opened.
TEST_F(AppTest, UntilWaitsForAnElementWhoseAncestorsAreShownToo)
{
    AppOptions options;
    options.scene = "Menu";
    options.script = Script("frames 2\nuntil 0.2 Vibration\n");
    EXPECT_EQ(Run(options), 1);
    EXPECT_EQ(log.CountContaining(File("script.txt") +
                                  ":2: no element \"Vibration\" shown within 0.2 s of real time"),
              1)
        << log.Dump();

    log.Clear();
    options.script = Script("frames 2\ntap SettingsButton\nuntil 5 Vibration\n");
    EXPECT_EQ(Run(options), 0) << log.Dump();
}

TEST_F(AppTest, TypeResetCodeReadsTheSiteOutboxNamedInTheSettings)
{
    AppOptions options;
    options.script = Script("frames 1\ntype-reset-code ann@garden.test StartButton\n");
    EXPECT_EQ(Run(options), 1);
    EXPECT_EQ(
        log.CountContaining(File("script.txt") + ":2: type-reset-code needs the garden site's outbox folder"),
        1)
        << log.Dump();

    setenv("GARDEN_SITE_OUTBOX", File("outbox").c_str(), 1);
    log.Clear();
    EXPECT_EQ(Run(options), 1);
    EXPECT_EQ(log.CountContaining(File("script.txt") +
                                  ":2: no password reset code for \"ann@garden.test\" in the outbox " +
                                  File("outbox")),
              1)
        << log.Dump();

    site::Outbox(folder / "outbox")
        .Send("ann@garden.test", std::string(site::kResetMailSubject), site::ResetMailBody("Ann", "12345678"),
              1798000000);
    log.Clear();
    EXPECT_EQ(Run(options), 0) << log.Dump();
    unsetenv("GARDEN_SITE_OUTBOX");
    EXPECT_EQ(log.CountContaining("12345678"), 0) << "the code is a secret of the visitor's";
}

TEST_F(AppTest, ABadShopHostStopsTheStartNamingTheSetting)
{
    setenv("GARDEN_SHOP_HOST", "https://shop.example/", 1);
    AppOptions options;
    EXPECT_EQ(Run(options), 1);
    unsetenv("GARDEN_SHOP_HOST");
    EXPECT_EQ(log.CountContaining(
                  "GARDEN_SHOP_HOST: setting 'shop_host' (GARDEN_SHOP_HOST) must be a bare host name"),
              1)
        << log.Dump();
}

TEST_F(AppTest, ABadSiteHostStopsTheStartNamingTheSetting)
{
    std::ofstream(folder / "config.json") << "{\n  \"server\": \"https://garden.test/\"\n}\n";
    AppOptions options;
    options.config = File("config.json");
    EXPECT_EQ(Run(options), 1);
    EXPECT_EQ(
        log.CountContaining("config.json:2:13: setting 'server' (GARDEN_SERVER) must be the garden site's "
                            "bare host name"),
        1)
        << log.Dump();
}

// Without --config the app reads the desktop's configuration file (XDG_CONFIG_HOME is the
// fixture's folder/config): its site is the one the app checks and uses.
TEST_F(AppTest, WithoutConfigTheDesktopsFileIsTheConfiguration)
{
    std::filesystem::create_directories(folder / "config/garden-guide");
    std::ofstream(folder / "config/garden-guide/config.json") << "{\n  \"server\": \"garden.test/x\"\n}\n";
    AppOptions options;
    EXPECT_EQ(Run(options), 1);
    EXPECT_EQ(log.CountContaining("config/garden-guide/config.json:2:13: setting 'server' (GARDEN_SERVER)"),
              1)
        << log.Dump();

    log.Clear();
    std::ofstream(folder / "config/garden-guide/config.json") << R"({"server": "garden.test:8443"})";
    options.script = Script("frames 2\n");
    EXPECT_EQ(Run(options), 0) << log.Dump();
    EXPECT_EQ(log.CountContaining("setting 'server' (GARDEN_SERVER) is not set"), 0) << log.Dump();
}

// A whole run with known secrets in the environment and in an owner-only secrets file: none of
// them, nor the authorization made of them, reaches a log line.
TEST_F(AppTest, NoSecretOfTheConfigurationReachesTheLog)
{
    std::ofstream(folder / "secrets.json")
        << R"({"wp_admin_password": "app-pw-5b6c7d", "amelia_key": "amelia-4e3f2a"})";
    std::filesystem::permissions(folder / "secrets.json",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ofstream(folder / "config.json")
        << R"({"server": "garden.test:8443", "wp_admin_user": "site-admin", "secrets_file": ")"
        << File("secrets.json") << "\"}";
    setenv("GARDEN_WP_ADMIN_PASSWORD", "env-pw-9a8b7c", 1);
    AppOptions options;
    options.config = File("config.json");
    options.scene = "Map";
    options.logLevel = engine::LogLevel::Info;
    options.script = Script("frames 30\n");
    Run(options);
    unsetenv("GARDEN_WP_ADMIN_PASSWORD");
    ASSERT_GT(log.lines().size(), 2u) << log.Dump();
    const std::string lines = log.Dump();
    for (const char* secret :
         {"app-pw-5b6c7d", "amelia-4e3f2a", "env-pw-9a8b7c", "c2l0ZS1hZG1pbjplbnYtcHctOWE4Yjdj"}) {
        EXPECT_EQ(lines.find(secret), std::string::npos) << secret;
    }
}

// The shipped beacon walk: three cards in the walk's order, each with a buzz and a chime when the
// stored switches allow it; the first leads to its plant, the second is closed.
TEST_F(AppTest, BeaconWalkScriptShowsThreeCardsInOrderWithVibrationAndSound)
{
    std::filesystem::create_directories(folder / "config/garden-guide");
    std::ofstream(folder / "config/garden-guide/preferences.json")
        << R"({"Vibration": 1, "SoundEffects": 1})";
    setenv("GARDEN_RECORD", File("record.jsonl").c_str(), 1);
    const int code = RunShippedScript("beacon_walk.txt");
    unsetenv("GARDEN_RECORD");
    ASSERT_EQ(code, 0) << log.Dump();

    std::vector<std::string> photos;
    for (const auto& line : log.lines()) {
        if (line.text.rfind("fn: ", 0) == 0) {
            photos.push_back(line.text);
        }
    }
    EXPECT_EQ(photos, (std::vector<std::string>{"fn: sunflower_plants.jpg", "fn: peony_plant.jpg",
                                                "fn: tulip_bed.jpg"}));
    const std::string beat =
        "{\"device\":\"vibration\"}\n{\"device\":\"sound\",\"clip\":\"sounds/beacon_chime.wav\"}\n";
    EXPECT_EQ(Contents(folder / "record.jsonl"), beat + beat + beat);
    const std::string tree = Contents(folder / "out/beacon_walk/04-third-card.json");
    EXPECT_NE(tree.find("\"text\": \"Garden Tulip\""), std::string::npos);
    EXPECT_EQ(tree.find("\"text\": \"Common Peony\""), std::string::npos) << "the closed card is gone";
    EXPECT_NE(tree.find("\"text\": \"Sunflower\""), std::string::npos) << "the first plant's drawer";
    for (const char* shot :
         {"01-first-card.png", "02-first-plant.png", "03-second-card.png", "04-third-card.png"}) {
        EXPECT_GT(std::filesystem::file_size(folder / "out/beacon_walk" / shot), 1000u) << shot;
    }
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << log.Dump();
}

// The shipped sign-and-marker script: the marker follows the gps lines, the code that is no
// sign flashes the frame at each sampling point, the welcome sign opens its page through the
// site's PDF viewer in the in-app browser, and the panel is closed again.
TEST_F(AppTest, QRAndGpsScriptOpensTheSignsPageAndWalksTheMarker)
{
    setenv("GARDEN_RECORD", File("record.jsonl").c_str(), 1);
    setenv("GARDEN_SERVER", "anthemiongarden.gr", 1);
    AppOptions options;
    options.dumpTree = File("final.json");
    const int code = RunShippedScript("qr_and_gps.txt", std::move(options));
    unsetenv("GARDEN_RECORD");
    unsetenv("GARDEN_SERVER");
    ASSERT_EQ(code, 0) << log.Dump();

    std::vector<nlohmann::json> opened;
    std::istringstream record(Contents(folder / "record.jsonl"));
    for (std::string line; std::getline(record, line);) {
        if (auto action = nlohmann::json::parse(line); action["device"] == "browser") {
            opened.push_back(action);
        }
    }
    ASSERT_EQ(opened.size(), 1u) << Contents(folder / "record.jsonl");
    EXPECT_EQ(opened[0]["action"], "open");
    EXPECT_EQ(opened[0]["url"],
              "https://anthemiongarden.gr/pdfjs/web/viewer.html?file=/data/quillo/signs/pdf/welcome-map.pdf");
    EXPECT_EQ(opened[0]["options"]["backButtonText"], "< BACK TO MAP");
    EXPECT_GE(log.Count("qr not found"), 2) << log.Dump();
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), log.Count("qr not found")) << log.Dump();
    EXPECT_EQ(log.CountContaining("Location, lat:"), 5) << log.Dump();

    const auto tree = nlohmann::json::parse(Contents(folder / "final.json"));
    // The last fix, 38.0759 23.81387: halfway down the 1920 px map and 0.454 of its 2270 px across
    // (a float's step at 38 degrees is about 3 px).
    const nlohmann::json marker = Named(tree["root"], "GpsMarker")["layout"];
    EXPECT_NEAR(marker["x"].get<double>(), (23.81387 - 23.8121) / 0.0039 * 2270, 4);
    EXPECT_NEAR(marker["y"].get<double>(), (38.0772 - 38.0759) / 0.0026 * 1920, 4);
    EXPECT_EQ(Named(tree["root"], "QRCamera")["display"], "none");
    EXPECT_EQ(Named(tree["root"], "BackLabel")["text"], "BACK TO MAIN MENU");
    for (const char* shot : {"01-marker.png", "02-instructions.png", "03-camera.png", "04-not-a-sign.png",
                             "05-back-on-the-map.png"}) {
        EXPECT_GT(std::filesystem::file_size(folder / "out/qr_and_gps" / shot), 1000u) << shot;
    }
}

}  // namespace
