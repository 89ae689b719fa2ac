/*
 * Plays short scripts through ScriptPlayer against a host that writes each call down with its
 * frame number, then compares that journal with the expected one. Play and PlaySlowly parse the
 * text, build a player and call BeforeFrame and AfterFrame in turn until the player is finished,
 * setting the host's frame number as they go. The order of the journal shows what a line did and
 * which frame it fell in, so the tests check timing as well as effect. A failing line has to stop
 * the script, name its line in error() and leave nothing from later lines in the journal.
 */
#include "garden-guide/script_player.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using namespace garden;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The game time handed to BeforeFrame. The frame numbers expected below follow from it: 0.05 s is
// three frames and 1 s is sixty.
constexpr double kFrame = 1.0 / 60;

// Writes everything the script does as "frame: what", with screen points at half the panel's.
class RecordingHost : public ScriptHost, public ui::InputSink
{
public:
    // Grows over the whole test: playing a second script does not empty it, so tests that play
    // several clear it in between.
    std::vector<std::string> journal;
    // Set by the loops that play a script, counting from 1. Note stamps it on each entry, and the
    // two lookups compare it with their start frames.
    int frame = 0;
    // Centres in panel units. An entry here with none in shownFrom is visible from the first
    // frame.
    std::map<std::string, PanelPoint> elements;
    std::map<std::string, int> shownFrom;  // elements shown only from that frame on
    // Makes screenshot and dump fail with "disk full" before anything is noted.
    bool failCaptures = false;
    std::map<std::string, int> shownWithAncestorsFrom;  // for until: shown from that frame on
    std::map<std::string, std::string> resetCodes;      // by e-mail
    // Moves only when a test advances it. Play leaves it standing still, so lines timed by the
    // real clock are tested with PlaySlowly.
    engine::ManualClock realTime;

    // A name without an entry is never shown, the reverse of FindVisibleElement, where a missing
    // start frame means visible at once. Separate maps let a test have an element that is visible
    // by itself while an ancestor hides it.
    bool ElementShown(const std::string& name) const override
    {
        auto from = shownWithAncestorsFrom.find(name);
        return from != shownWithAncestorsFrom.end() && frame >= from->second;
    }
    // Only a successful read is noted, so an empty journal proves that no code was handed out. The
    // error's second part, its place, is left empty and the player's message then shows the text
    // alone after the script line.
    engine::Result<std::string> NewestResetCode(const std::string& email) override
    {
        auto code = resetCodes.find(email);
        if (code == resetCodes.end()) {
            return engine::Error{"no password reset code for \"" + email + "\" in the outbox", ""};
        }
        Note("read code of " + email);
        return code->second;
    }

    // Entries look like "3: down 0 100 200", so one comparison covers the frame, the action and
    // its values.
    void Note(const std::string& what) { journal.push_back(fmt::format("{}: {}", frame, what)); }

    // The host is its own input sink, which puts touches and keys in the same journal as scene
    // loads and captures and so keeps their order relative to each other.
    ui::InputSink& input() override { return *this; }
    // Halving makes a forgotten conversion visible: a tap at panel 100 60 has to arrive as 50 30.
    PanelPoint PanelToScreen(PanelPoint panel) const override { return {panel.x / 2, panel.y / 2}; }
    PanelPoint PanelSize() const override { return {1080, 1920}; }
    // Gives nothing both for an unknown name and for one whose start frame has not come yet, so
    // the player cannot tell the two apart.
    std::optional<PanelPoint> FindVisibleElement(const std::string& name) const override
    {
        auto it = elements.find(name);
        auto from = shownFrom.find(name);
        if (it == elements.end() || (from != shownFrom.end() && frame < from->second)) {
            return std::nullopt;
        }
        return it->second;
    }
    // "Nowhere" is the one name that fails. The error carries a file as its place, so the test can
    // check how the player joins place and message.
    engine::Result<void> LoadScene(const std::string& name) override
    {
        if (name == "Nowhere") {
            return engine::Error{"no such scene", "assets/scenes/Nowhere.json"};
        }
        Note("scene " + name);
        return {};
    }
    engine::Result<void> SaveScreenshot(const std::string& file) override
    {
        return Capture("screenshot", file);
    }
    engine::Result<void> DumpTree(const std::string& file) override { return Capture("dump", file); }
    // Only a fix has its coordinates noted. The other kinds share the entry "gps mode", and an
    // accuracy is not written down.
    engine::Result<void> SetLocation(const script::Gps& gps) override
    {
        Note(gps.kind == script::Gps::Kind::Fix ? fmt::format("gps {} {}", gps.latitude, gps.longitude)
                                                : "gps mode");
        return {};
    }
    engine::Result<void> ShowCamera(const std::string& source) override
    {
        if (source == "missing.png") {
            return engine::Error{"cannot read the picture", source};
        }
        Note("camera " + source);
        return {};
    }
    engine::Result<void> SetPreference(const script::Preference& preference) override
    {
        Note(fmt::format("preference {} {}", preference.key, preference.value));
        return {};
    }
    // Shared by SaveScreenshot and DumpTree, which differ only in the word noted. The failure is
    // checked first, so a failed capture leaves no entry.
    engine::Result<void> Capture(const char* what, const std::string& file)
    {
        if (failCaptures) {
            return engine::Error{"disk full", file};
        }
        Note(fmt::format("{} {}", what, file));
        return {};
    }

    engine::Result<void> Advertise(const script::Beacon& b) override
    {
        Note(fmt::format("beacon {} {} {} {} {}", b.uuid, b.major, b.minor, b.rssi, b.power));
        return {};
    }
    engine::Result<void> StartWalk(const std::string& file) override
    {
        if (file == "missing.json") {
            return engine::Error{"cannot read the file", file};
        }
        Note("walk " + file);
        return {};
    }
    // Writes the state as its number, so the "bluetooth 1" expected for "off" depends on the order
    // of the enum's values.
    engine::Result<void> SetBluetooth(script::Bluetooth::State state) override
    {
        Note(fmt::format("bluetooth {}", int(state)));
        return {};
    }

    // The finger's id comes first, then the screen point. Pinch needs the id, since two fingers
    // act in the same frame.
    void FingerDown(int id, float x, float y) override { Note(fmt::format("down {} {} {}", id, x, y)); }
    void FingerMove(int id, float x, float y) override { Note(fmt::format("move {} {} {}", id, x, y)); }
    void FingerUp(int id, float x, float y) override { Note(fmt::format("up {} {} {}", id, x, y)); }
    // Keys appear as numbers: 13 for Return, 27 for Escape and 97 for the letter a.
    void KeyDown(ui::KeyCode keyCode) override { Note(fmt::format("key {}", static_cast<int>(keyCode))); }
    void TextInput(std::string_view text) override { Note(fmt::format("text {}", text)); }
    void Scroll(float x, float y, float dx, float dy) override
    {
        Note(fmt::format("scroll {} {} {} {}", x, y, dx, dy));
    }
};

struct ScriptPlayerTest : ::testing::Test
{
    // Declared before the player, which is given the host and its clock. Members are destroyed in
    // reverse order, so the player goes first.
    RecordingHost host;

    // Plays the script frame by frame (at most `limit` frames) and returns how many frames it took.
    int Play(const std::string& text, int limit = 1000)
    {
        auto script = ParseScript(text, "test.txt");
        // EXPECT and not ASSERT, because the fatal checks of GoogleTest can only be used in
        // functions that return void.
        EXPECT_TRUE(script.ok()) << script.error().ToString();
        player.emplace(std::move(script.value()), host, &host.realTime);
        // Counting from 1 makes the frame number at the end equal to the number of frames played.
        for (host.frame = 1; host.frame <= limit; ++host.frame) {
            // Input and scene loads happen in BeforeFrame and captures in AfterFrame, so the end
            // of the script is asked for only after both.
            player->BeforeFrame(kFrame);
            player->AfterFrame();
            if (player->finished()) {
                return host.frame;
            }
        }
        // A script still running at the limit gives the same number as one that ends exactly
        // there.
        return limit;
    }
    // Empty until a script is played, as a player needs a parsed script. Each play replaces it
    // with a new one, and it stays afterwards so that tests can read its error.
    std::optional<ScriptPlayer> player;
};

TEST_F(ScriptPlayerTest, TapIsDownInOneFrameAndUpInTheNext)
{
    host.elements["Rose Garden"] = {200, 400};
    // A tap takes two frames and the next line starts in the frame after the lift: down in 1, up
    // in 2, the second tap in 3 and 4, the key in 5. The element's centre 200 400 becomes 100 200
    // on the screen.
    Play("tap 100 60\ntap Rose Garden\nkey Escape");
    EXPECT_THAT(host.journal, ElementsAre("1: down 0 50 30", "2: up 0 50 30", "3: down 0 100 200",
                                          "4: up 0 100 200", "5: key 27"));
}

TEST_F(ScriptPlayerTest, TapOfAnElementNotShownStopsTheScriptAtItsLine)
{
    // The tap is reached in frame 2 and fails at once, as tap does not wait for an element the way
    // await does. The last line would show up in the journal if the script went on.
    Play("frames 1\ntap Hidden Gate\ntype never");
    ASSERT_TRUE(player->error());
    EXPECT_EQ(player->error()->ToString(), "test.txt:2: no visible element \"Hidden Gate\" to tap");
    EXPECT_TRUE(host.journal.empty());
}

TEST_F(ScriptPlayerTest, BluetoothLinesTakeNoFrameAndAFailingOneStopsTheScript)
{
    // The first three lines and the key all fall in frame 1, so simulated radio changes cost no
    // time. The message puts the script line first, then the error's place, then its text.
    Play(
        "bluetooth off\nbeacon e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 2 -60 -59\nwalk w.json\nkey a\n"
        "walk missing.json\nkey b");
    EXPECT_THAT(host.journal,
                ElementsAre("1: bluetooth 1", "1: beacon e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 2 -60 -59",
                            "1: walk w.json", "1: key 97"));
    ASSERT_TRUE(player->error());
    EXPECT_EQ(player->error()->ToString(), "test.txt:5: missing.json: cannot read the file");
}

// Shown but off the panel (a map moved far away): a tap there would reach nothing.
TEST_F(ScriptPlayerTest, TapOfAnElementCentredOffThePanelStopsTheScriptAtItsLine)
{
    // One point left of the panel, one below it and one to its right. The panel is 1080 by 1920
    // and y = 1920 already counts as off, so the last row that can be tapped lies just under that
    // value.
    for (PanelPoint off : {PanelPoint{-40, 300}, PanelPoint{500, 1920}, PanelPoint{1200, 10}}) {
        host.journal.clear();
        host.elements["Far Pin"] = off;
        Play("frames 1\ntap Far Pin\ntype never");
        ASSERT_TRUE(player->error());
        EXPECT_EQ(player->error()->ToString(),
                  fmt::format("test.txt:2: the centre of \"Far Pin\" ({:.0f}, {:.0f}) lies off the panel",
                              off.x, off.y));
        EXPECT_TRUE(host.journal.empty());
    }
}

TEST_F(ScriptPlayerTest, DragMovesEachFrameAndLiftsAfterArriving)
{
    // 0.05 s is three frames, so each one covers a third of the way: 40 20 on the panel, 20 10 on
    // the screen. The finger lifts in a frame of its own at the end point, and the next line
    // follows in frame 6.
    Play("drag 0 0 120 60 0.05\ntype done");
    EXPECT_THAT(host.journal, ElementsAre("1: down 0 0 0", "2: move 0 20 10", "3: move 0 40 20",
                                          "4: move 0 60 30", "5: up 0 60 30", "6: text done"));
}

TEST_F(ScriptPlayerTest, DragOfNoTimeStillMovesOnceBeforeLifting)
{
    // With no time there are no steps to divide the way into, yet one move to the end point has to
    // come between down and up, so the drag still takes three frames.
    Play("drag 0 0 100 100 0");
    EXPECT_THAT(host.journal, ElementsAre("1: down 0 0 0", "2: move 0 50 50", "3: up 0 50 50"));
}

TEST_F(ScriptPlayerTest, PinchMovesTwoFingersApartAboutItsCentre)
{
    // The numbers are centre, starting distance, final distance and time. A distance of 200 puts
    // each finger 100 from the centre at x 400, which is 150 and 250 on the screen. The time is
    // two frames: distance 300 gives 125 and 275, then 400 gives 100 and 300. Both fingers stay at
    // the centre's height.
    Play("pinch 400 800 200 400 0.0333333333");
    EXPECT_THAT(host.journal, ElementsAre("1: down 0 150 400", "1: down 1 250 400", "2: move 0 125 400",
                                          "2: move 1 275 400", "3: move 0 100 400", "3: move 1 300 400",
                                          "4: up 0 100 400", "4: up 1 300 400"));
}

TEST_F(ScriptPlayerTest, WaitAndFramesLetTheirTimePass)
{
    struct Case
    {
        const char* script;
        // The frame in which the key must arrive, one more than the frames the lines before it
        // take.
        int firstFrameAfter;
    };
    // Zero takes no frame at all, and a part of a frame takes a whole one: 0.01 s holds the script
    // for frame 1 and the key comes in 2. In the last case 2, 3 and 1 frames add up to 6, so the
    // key comes in 7.
    const Case cases[] = {
        {"wait 0\nkey a", 1},
        {"wait 0.05\nkey a", 4},
        {"wait 1\nkey a", 61},
        {"frames 0\nkey a", 1},
        {"frames 3\nkey a", 4},
        {"wait 0.01\nkey a", 2},
        {"frames 2\nwait 0.05\nframes 1\nkey a", 7},
    };
    for (const Case& c : cases) {
        host.journal.clear();
        Play(c.script);
        EXPECT_THAT(host.journal, ElementsAre(fmt::format("{}: key 97", c.firstFrameAfter))) << c.script;
    }
}

TEST_F(ScriptPlayerTest, AwaitGoesOnOnceTheElementShowsAndStopsTheScriptWhenItNeverDoes)
{
    host.elements["PoiTitle"] = {540, 1200};
    Play("await 1 PoiTitle\nkey a");
    EXPECT_THAT(host.journal, ElementsAre("1: key 97")) << "shown already: no frame";

    host.journal.clear();
    // Frame 30 is within the 60 frames that one second allows. The key is pressed in the very
    // frame the element appears, not in the one after.
    host.shownFrom["PoiTitle"] = 30;
    Play("await 1 PoiTitle\nkey a");
    EXPECT_THAT(host.journal, ElementsAre("30: key 97"));

    host.journal.clear();
    // The await starts in frame 2 and its second is over long before frame 100, so the script
    // stops without pressing the key.
    host.shownFrom["PoiTitle"] = 100;
    Play("frames 1\nawait 1 PoiTitle\nkey a");
    ASSERT_TRUE(player->error());
    EXPECT_EQ(player->error()->ToString(), "test.txt:2: no visible element \"PoiTitle\" within 1 s");
    EXPECT_THAT(host.journal, IsEmpty());
}

// Each frame of these takes 0.5 s of real time (a slow site) but 1/60 s of game time.
struct UntilTest : ScriptPlayerTest
{
    // Plays like Play but moves the real clock too. Frame n starts at (n - 1) * 0.5 s, so frame 8
    // starts at 3.5 s.
    int PlaySlowly(const std::string& text)
    {
        auto script = ParseScript(text, "test.txt");
        EXPECT_TRUE(script.ok()) << script.error().ToString();
        player.emplace(std::move(script.value()), host, &host.realTime);
        for (host.frame = 1; host.frame <= 1000; ++host.frame) {
            player->BeforeFrame(kFrame);
            player->AfterFrame();
            // Advanced after the frame is done, so the clock stands still while the player works
            // on it.
            host.realTime.Advance(0.5);
            if (player->finished()) {
                return host.frame;
            }
        }
        return 1000;
    }
};

TEST_F(UntilTest, GoesOnOnceTheElementIsShownWithItsAncestors)
{
    host.shownWithAncestorsFrom["Reset2"] = 1;
    PlaySlowly("until 0 Reset2\nkey a");
    EXPECT_THAT(host.journal, ElementsAre("1: key 97")) << "shown already: no frame, even with no time";

    host.journal.clear();
    host.elements["Reset2"] = {540, 900};  // visible to await and tap, yet an ancestor hides it
    // Frame 7 starts at 3 s of real time, well within the 10 s allowed. The script has to go on
    // then and not earlier, though FindVisibleElement gives the element from the start.
    host.shownWithAncestorsFrom["Reset2"] = 7;
    PlaySlowly("until 10 Reset2\nkey a");
    EXPECT_THAT(host.journal, ElementsAre("7: key 97"));
    EXPECT_FALSE(player->error());
}

TEST_F(UntilTest, SaysWhileItWaitsInRealTime)
{
    // The until line is reached in frame 2 and met in frame 3, so only frame 2 counts as waiting.
    // The two frames after it are timed in game time and must not.
    host.shownWithAncestorsFrom["Reset2"] = 3;
    auto script = ParseScript("frames 1\nuntil 10 Reset2\nframes 2", "test.txt");
    ASSERT_TRUE(script.ok());
    player.emplace(std::move(script.value()), host, &host.realTime);
    std::vector<bool> waits;
    for (host.frame = 1; host.frame <= 5; ++host.frame) {
        player->BeforeFrame(kFrame);
        // Asked between the two calls, when BeforeFrame has already moved on to the line that
        // holds this frame.
        waits.push_back(player->WaitsInRealTime());
        player->AfterFrame();
    }
    EXPECT_THAT(waits, ElementsAre(false, true, false, false, false));
}

TEST_F(UntilTest, CountsRealTimeNotGameTimeAndStopsTheScriptAtItsLine)
{
    // Three seconds are six frames here; at 1/60 s of game time each they would be 180.
    host.shownWithAncestorsFrom["Reset2"] = 9;
    // The until line starts in frame 2 at 0.5 s, so its time is up at 3.5 s, the start of frame 8.
    // The element would come in frame 9, one frame late.
    int frames = PlaySlowly("frames 1\nuntil 3 Reset2\nkey a");
    ASSERT_TRUE(player->error());
    EXPECT_EQ(player->error()->ToString(), "test.txt:2: no element \"Reset2\" shown within 3 s of real time");
    EXPECT_EQ(frames, 8);
    EXPECT_THAT(host.journal, IsEmpty());

    // In frame 8 the element appears just as the time runs out. That passes only if the player
    // looks for the element before it judges the deadline.
    host.shownWithAncestorsFrom["Reset2"] = 8;  // at the deadline's frame: still in time
    PlaySlowly("frames 1\nuntil 3 Reset2\nkey a");
    EXPECT_FALSE(player->error());
    EXPECT_THAT(host.journal, ElementsAre("8: key 97"));
}

TEST_F(ScriptPlayerTest, TypeResetCodeTapsTheFieldThenTypesTheNewestCode)
{
    host.elements["CodeResetTF"] = {400, 600};
    host.resetCodes["ann@garden.test"] = "48213907";
    // The code is read before the field is tapped. The tap takes frames 1 and 2, the text goes in
    // as one piece in frame 3 and the next line follows in 4.
    Play("type-reset-code ann@garden.test CodeResetTF\nkey Return");
    EXPECT_THAT(host.journal, ElementsAre("1: read code of ann@garden.test", "1: down 0 200 300",
                                          "2: up 0 200 300", "3: text 48213907", "4: key 13"));
    EXPECT_FALSE(player->error());
}

TEST_F(ScriptPlayerTest, TypeResetCodeWithoutACodeOrFieldStopsTheScriptAtItsLine)
{
    host.elements["CodeResetTF"] = {400, 600};
    // The field is there, but with no code the line fails before touching it, so the journal stays
    // empty.
    Play("frames 1\ntype-reset-code bob@garden.test CodeResetTF\nkey a");
    ASSERT_TRUE(player->error());
    EXPECT_EQ(player->error()->ToString(),
              "test.txt:2: no password reset code for \"bob@garden.test\" in the outbox");
    EXPECT_THAT(host.journal, IsEmpty());

    host.resetCodes["bob@garden.test"] = "11112222";
    // Now the code exists and the field does not. The read is noted, as it comes first, but no
    // finger goes down.
    Play("type-reset-code bob@garden.test Missing Field\nkey a");
    ASSERT_TRUE(player->error());
    EXPECT_EQ(player->error()->ToString(), "test.txt:1: no visible element \"Missing Field\" to tap");
    EXPECT_THAT(host.journal, ElementsAre("1: read code of bob@garden.test"));
}

TEST_F(ScriptPlayerTest, SceneLoadsAtOnceAndCapturesComeAfterTheFrame)
{
    // The scene line takes no frame, so the screenshot is taken at the end of frame 1. A capture
    // uses up its frame, which leaves the dump for frame 2.
    int frames = Play("scene Menu\nscreenshot out/a.png\ndump out/a.json");
    EXPECT_THAT(host.journal, ElementsAre("1: scene Menu", "1: screenshot out/a.png", "2: dump out/a.json"));
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(player->error());
}

TEST_F(ScriptPlayerTest, GpsAndCameraLinesTakeNoFrameAndAFailureStopsTheScript)
{
    // The three device lines run in frame 1 together with the one-frame pause. The missing picture
    // is met in frame 2 and ends the script there, hence two frames.
    int frames =
        Play("gps 38.0759 23.814\ncamera sign.png\npreference Key 1\nframes 1\ncamera missing.png\nkey a");
    EXPECT_THAT(host.journal,
                ElementsAre("1: gps 38.0759 23.814", "1: camera sign.png", "1: preference Key 1"));
    EXPECT_EQ(frames, 2);
    ASSERT_TRUE(player->error());
    EXPECT_EQ(player->error()->ToString(), "test.txt:5: missing.png: cannot read the picture");
}

TEST_F(ScriptPlayerTest, FailedSceneOrCaptureStopsTheScript)
{
    // A scene failure gets a text of its own around the host's error.
    Play("scene Nowhere\nkey a");
    ASSERT_TRUE(player->error());
    EXPECT_EQ(player->error()->ToString(),
              "test.txt:1: cannot load scene \"Nowhere\": assets/scenes/Nowhere.json: no such scene");

    host.journal.clear();
    host.failCaptures = true;
    // A capture failure passes on the host's place and message as they are, after the script line.
    Play("frames 1\nscreenshot /full/a.png\nkey a");
    ASSERT_TRUE(player->error());
    EXPECT_EQ(player->error()->ToString(), "test.txt:2: /full/a.png: disk full");
    EXPECT_TRUE(host.journal.empty());
}

}  // namespace
