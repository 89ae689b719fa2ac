/*
 * Checks how ParseScript turns text into commands, one for each line that is neither blank nor a
 * comment. Good lines are read back through the variant's type for their kind, with their values.
 * A bad line makes the whole script an error that gives the file, the line number and a message
 * saying what the command takes. The tests also cover the questions a parsed script answers about
 * which simulated devices it uses, and reading a script from a file that does not exist.
 */
#include "garden-guide/script.h"

#include <gtest/gtest.h>

using namespace garden;

namespace {

// Parses a text that must hold exactly one command and returns it. On failure it records the error
// and returns a Frames of -1, a count the parser itself refuses, so it cannot pass for a parsed
// line.
ScriptCommand ParseOne(const std::string& line)
{
    auto script = ParseScript(line, "demo.txt");
    // These are EXPECT checks because the function returns a value, which rules out ASSERT. That
    // is also why the return below tests for success again.
    EXPECT_TRUE(script.ok()) << line << ": " << (script.ok() ? "" : script.error().ToString());
    EXPECT_EQ(script.ok() ? script->lines.size() : 0u, 1u) << line;
    return script.ok() && !script->lines.empty() ? script->lines[0].command
                                                 : ScriptCommand(script::Frames{-1});
}

// std::get checks the kind as well: it throws when the command holds another type, and GoogleTest
// reports that as a failure.
TEST(ScriptTest, ReadsEveryKindOfLine)
{
    using namespace script;
    {
        auto c = std::get<Wait>(ParseOne("wait 1.5"));
        EXPECT_DOUBLE_EQ(c.seconds, 1.5);
    }
    EXPECT_EQ(std::get<Frames>(ParseOne("frames 30")).count, 30);
    // A name is the rest of the line, so spaces need no quotes.
    EXPECT_EQ(std::get<TapElement>(ParseOne("tap Rose Garden Gate")).name, "Rose Garden Gate");
    {
        auto c = std::get<Await>(ParseOne("await 2.5 Rose Garden Gate"));
        EXPECT_DOUBLE_EQ(c.seconds, 2.5);
        EXPECT_EQ(c.name, "Rose Garden Gate");
    }
    {
        auto c = std::get<Until>(ParseOne("until 10 Reset Step Two"));
        EXPECT_DOUBLE_EQ(c.seconds, 10);
        EXPECT_EQ(c.name, "Reset Step Two");
        // Zero is a valid time: the element must then be shown already.
        EXPECT_DOUBLE_EQ(std::get<Until>(ParseOne("until 0 Reset2")).seconds, 0);
    }
    {
        // The e-mail ends at the first space and keeps its capitals. The two spaces before the
        // field are skipped, and the field's name is the rest of the line.
        auto c = std::get<TypeResetCode>(ParseOne("type-reset-code Ann@Garden.test  Code Reset TF"));
        EXPECT_EQ(c.email, "Ann@Garden.test");
        EXPECT_EQ(c.field, "Code Reset TF");
    }
    {
        // Two numbers make this a point; anything else after tap is read as an element's name.
        auto c = std::get<TapPoint>(ParseOne("tap 540 960.5"));
        EXPECT_FLOAT_EQ(c.x, 540);
        EXPECT_FLOAT_EQ(c.y, 960.5f);
    }
    {
        // Points may lie outside the panel, as the -300 shows. Parsing does not compare them with
        // its size.
        auto c = std::get<Drag>(ParseOne("drag 100 200 -300 400 0.25"));
        EXPECT_FLOAT_EQ(c.x1, 100);
        EXPECT_FLOAT_EQ(c.y1, 200);
        EXPECT_FLOAT_EQ(c.x2, -300);
        EXPECT_FLOAT_EQ(c.y2, 400);
        EXPECT_DOUBLE_EQ(c.seconds, 0.25);
    }
    {
        auto c = std::get<Pinch>(ParseOne("pinch 540 960 200 400 0.5"));
        EXPECT_FLOAT_EQ(c.from, 200);
        EXPECT_FLOAT_EQ(c.to, 400);
        EXPECT_DOUBLE_EQ(c.seconds, 0.5);
    }
    EXPECT_EQ(std::get<Key>(ParseOne("key Return")).keyCode, ui::KeyCode::Return);
    // Names of two words and in small letters are understood. The keypad's key stays distinct from
    // the main one, while plain Enter means Return.
    EXPECT_EQ(std::get<Key>(ParseOne("key keypad enter")).keyCode, ui::KeyCode::KeypadEnter);
    EXPECT_EQ(std::get<Key>(ParseOne("key Enter")).keyCode, ui::KeyCode::Return);
    // Spaces around the text are dropped, while those between words are kept.
    EXPECT_EQ(std::get<Type>(ParseOne("type  visitor@example.org ")).text, "visitor@example.org");
    EXPECT_EQ(std::get<Type>(ParseOne("type two words")).text, "two words");
    EXPECT_EQ(std::get<Scene>(ParseOne("scene Menu")).name, "Menu");
    EXPECT_EQ(std::get<Screenshot>(ParseOne("screenshot out/a b.png")).file, "out/a b.png");
    // A tab before the command is skipped like a space.
    EXPECT_EQ(std::get<Dump>(ParseOne("\tdump out/tree.json")).file, "out/tree.json");
    {
        // The UUID is turned into small letters. The numbers sit at the ends of their ranges:
        // 65535 for minor, -128 and 127 for the two signal values.
        auto c = std::get<Beacon>(ParseOne("beacon E2C56DB5-DFFB-48D2-B060-D0F5A71096E0 1 65535 -128 127"));
        EXPECT_EQ(c.uuid, "e2c56db5-dffb-48d2-b060-d0f5a71096e0");
        EXPECT_EQ(c.major, 1);
        EXPECT_EQ(c.minor, 65535);
        EXPECT_EQ(c.rssi, -128);
        EXPECT_EQ(c.power, 127);
    }
    EXPECT_EQ(std::get<Walk>(ParseOne("walk walks/garden_loop.json")).file, "walks/garden_loop.json");
    EXPECT_EQ(std::get<Bluetooth>(ParseOne("bluetooth off")).state, Bluetooth::State::Off);
    EXPECT_EQ(std::get<Bluetooth>(ParseOne("bluetooth on")).state, Bluetooth::State::On);
    EXPECT_EQ(std::get<Bluetooth>(ParseOne("bluetooth absent")).state, Bluetooth::State::Absent);
}

TEST(ScriptTest, OnlyBluetoothLinesAskForTheSimulatedPlugin)
{
    EXPECT_FALSE(ParseScript("wait 1\ntap 1 2", "a.txt")->UsesSimulatedBluetooth());
    // Any one of the three kinds is enough, and it need not come first: each is placed after a
    // wait line.
    for (const char* line :
         {"beacon e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -60 -59", "walk w.json", "bluetooth on"}) {
        EXPECT_TRUE(ParseScript(std::string("wait 1\n") + line, "a.txt")->UsesSimulatedBluetooth()) << line;
    }
}

TEST(ScriptTest, SkipsCommentsAndBlankLinesButCountsThem)
{
    auto script = ParseScript("# attract loop\r\n\r\n   \nwait 1\r\n  # again\nframes 2", "loop.txt");
    ASSERT_TRUE(script.ok()) << script.error().ToString();
    ASSERT_EQ(script->lines.size(), 2u);
    EXPECT_EQ(script->lines[0].line, 4);
    EXPECT_EQ(script->lines[1].line, 6);
    // An empty text is a valid script with nothing to do, not an error.
    EXPECT_TRUE(ParseScript("", "empty.txt")->lines.empty());
}

TEST(ScriptTest, BadLineIsAnErrorWithItsLineNumber)
{
    // Each malformed beacon gets this one message, whichever of its five values is wrong.
    const char* kBeaconUsage =
        "beacon takes UUID MAJOR MINOR RSSI POWER (major and minor 0 to 65535, RSSI and power -128 to 127)";
    const char* kGpsUsage =
        "gps takes LAT LON [ACCURACY] (degrees, -90..90 and -180..180; metres, 0 or more), fail or "
        "initializing";
    struct Case
    {
        const char* line;
        // Compared as a whole, so changing a text in the parser means changing it here too.
        const char* message;
    };
    // Commands are case-sensitive, so "Wait" is unknown. Numbers must be finite and fill their
    // whole word, which refuses inf, nan and "10s". They must also fit a float, whose largest
    // value is about 3.4e38: 4e38 and 1e39 are refused even though a double could hold them. A
    // preference must fit 32 bits with a sign, so 3000000000 is over the limit of 2147483647.
    // Pinch distances of zero or less get a message of their own instead of the usage text.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"Wait 1", "unknown command \"Wait\""},
        {"wait", "wait takes SECONDS (a number, 0 or more)"},
        {"wait soon", "wait takes SECONDS (a number, 0 or more)"},
        {"wait -1", "wait takes SECONDS (a number, 0 or more)"},
        {"wait 1 2", "wait takes SECONDS (a number, 0 or more)"},
        {"wait inf", "wait takes SECONDS (a number, 0 or more)"},
        {"frames 2.5", "frames takes N (a whole number, 0 or more)"},
        {"frames -3", "frames takes N (a whole number, 0 or more)"},
        {"tap", "tap takes an element NAME or X Y"},
        {"await", "await takes SECONDS (a number, 0 or more) and an element NAME"},
        {"await 5", "await takes SECONDS (a number, 0 or more) and an element NAME"},
        {"await soon PoiTitle", "await takes SECONDS (a number, 0 or more) and an element NAME"},
        {"await -1 PoiTitle", "await takes SECONDS (a number, 0 or more) and an element NAME"},
        {"until", "until takes SECONDS (a number, 0 or more) and an element NAME"},
        {"until 5", "until takes SECONDS (a number, 0 or more) and an element NAME"},
        {"until Reset2", "until takes SECONDS (a number, 0 or more) and an element NAME"},
        {"until -0.5 Reset2", "until takes SECONDS (a number, 0 or more) and an element NAME"},
        {"until nan Reset2", "until takes SECONDS (a number, 0 or more) and an element NAME"},
        {"until 1e39 Reset2", "until takes SECONDS (a number, 0 or more) and an element NAME"},
        {"until 10s Reset2", "until takes SECONDS (a number, 0 or more) and an element NAME"},
        {"type-reset-code", "type-reset-code takes an EMAIL and a field NAME"},
        {"type-reset-code ann@garden.test", "type-reset-code takes an EMAIL and a field NAME"},
        {"drag 1 2 3 4", "drag takes X1 Y1 X2 Y2 SECONDS"},
        {"drag 1 2 3 4 -1", "drag takes X1 Y1 X2 Y2 SECONDS"},
        {"drag 1 2 3 4 x", "drag takes X1 Y1 X2 Y2 SECONDS"},
        {"drag 1 2 5e38 4 1", "drag takes X1 Y1 X2 Y2 SECONDS"},
        {"drag 1 2 3 4e38 1", "drag takes X1 Y1 X2 Y2 SECONDS"},
        {"drag 1 -2e300 3 4 1", "drag takes X1 Y1 X2 Y2 SECONDS"},
        {"pinch 1 2 3 4", "pinch takes X Y FROM TO SECONDS"},
        {"pinch 540 960 100 1e39 1", "pinch takes X Y FROM TO SECONDS"},
        {"pinch 540 960 0 300 1", "pinch distances FROM and TO must be more than 0"},
        {"pinch 540 960 300 -5 1", "pinch distances FROM and TO must be more than 0"},
        {"key", "key takes a key NAME"},
        {"key Hyper Space", "unknown key \"Hyper Space\""},
        {"type", "type takes TEXT"},
        {"scene", "scene takes a scene NAME"},
        {"screenshot", "screenshot takes a FILE"},
        {"dump   ", "dump takes a FILE"},
        {"walk", "walk takes a FILE"},
        {"bluetooth", "bluetooth takes on, off or absent"},
        {"bluetooth maybe", "bluetooth takes on, off or absent"},
        {"beacon e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -60", kBeaconUsage},
        {"beacon e2c56db5-dffb-48d2-b060 1 1 -60 -59", kBeaconUsage},
        {"beacon e2c56db5-dffb-48d2-b060-d0f5a71096e0 65536 1 -60 -59", kBeaconUsage},
        {"beacon e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 -1 -60 -59", kBeaconUsage},
        {"beacon e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1.5 -60 -59", kBeaconUsage},
        {"beacon e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -129 -59", kBeaconUsage},
        {"beacon e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -60 128", kBeaconUsage},
        {"beacon e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -60 -59 7", kBeaconUsage},
        {"gps", kGpsUsage},
        {"gps 38.07", kGpsUsage},
        {"gps 91 23.8", kGpsUsage},
        {"gps 38.07 -181", kGpsUsage},
        {"gps 38.07 23.81 -1", kGpsUsage},
        {"gps 38.07 23.81 5 6", kGpsUsage},
        {"gps lost", kGpsUsage},
        {"camera", "camera takes a picture FILE, a folder DIR or none"},
        {"preference", "preference takes a KEY and a whole NUMBER"},
        {"preference DidShowQRCameraInstructions", "preference takes a KEY and a whole NUMBER"},
        {"preference DidShowQRCameraInstructions 0.5", "preference takes a KEY and a whole NUMBER"},
        {"preference DidShowQRCameraInstructions 3000000000", "preference takes a KEY and a whole NUMBER"},
        {"preference A 1 2", "preference takes a KEY and a whole NUMBER"},
    };
    for (const Case& c : cases) {
        // The bad line comes third, after a comment and a good line, so the number must count
        // skipped lines. The good line after it must not turn the result into a success.
        auto script = ParseScript(std::string("# start\nwait 1\n") + c.line + "\nframes 1\n", "bad.txt");
        // ASSERT, because the error is read next and exists only when parsing failed.
        ASSERT_FALSE(script.ok()) << c.line;
        EXPECT_EQ(script.error().where, "bad.txt:3") << c.line;
        EXPECT_EQ(script.error().message, c.message) << c.line;
    }
}

TEST(ScriptTest, GpsAndCameraLinesDriveTheSimulatedDevices)
{
    // Covers the four forms of gps, a picture and none for the camera, and a preference with a
    // negative value.
    auto script = ParseScript(
        "gps 38.0759 23.8140\ngps 38.0772 23.8121 2.5\ngps fail\ngps initializing\n"
        "camera frames/sign 1.png\ncamera none\npreference DidShowQRCameraInstructions -1\n",
        "sensing.txt");
    ASSERT_TRUE(script.ok()) << script.error().ToString();
    ASSERT_EQ(script->lines.size(), 7u);
    // Refers into the script, which has to stay alive while this is used.
    const auto& fix = std::get<script::Gps>(script->lines[0].command);
    EXPECT_EQ(fix.kind, script::Gps::Kind::Fix);
    EXPECT_FLOAT_EQ(fix.latitude, 38.0759f);
    EXPECT_FLOAT_EQ(fix.longitude, 23.8140f);
    // A missing accuracy stays empty and is not set to zero, since 0 is itself an accuracy that
    // the line accepts.
    EXPECT_FALSE(fix.accuracy.has_value());
    // The fallback of 0 makes a missing accuracy fail the comparison with 2.5 instead of throwing.
    EXPECT_FLOAT_EQ(std::get<script::Gps>(script->lines[1].command).accuracy.value_or(0), 2.5f);
    EXPECT_EQ(std::get<script::Gps>(script->lines[2].command).kind, script::Gps::Kind::Fail);
    EXPECT_EQ(std::get<script::Gps>(script->lines[3].command).kind, script::Gps::Kind::Initializing);
    EXPECT_EQ(std::get<script::Camera>(script->lines[4].command).source, "frames/sign 1.png");
    // The parser keeps "none" as plain text, in the same field as a file name.
    EXPECT_EQ(std::get<script::Camera>(script->lines[5].command).source, "none");
    const auto& preference = std::get<script::Preference>(script->lines[6].command);
    EXPECT_EQ(preference.key, "DidShowQRCameraInstructions");
    EXPECT_EQ(preference.value, -1);
    EXPECT_TRUE(script->Uses<script::Gps>());
    EXPECT_TRUE(script->Uses<script::Camera>());
    EXPECT_FALSE(ParseScript("wait 1", "plain.txt")->Uses<script::Gps>());
}

// Only exactly two numbers make a point. One number, three numbers or a word and a number are
// taken whole as a name, so an element called "1 2" could not be tapped by its name.
TEST(ScriptTest, TapWithSomethingOtherThanTwoNumbersIsAName)
{
    EXPECT_EQ(std::get<script::TapElement>(ParseOne("tap 12")).name, "12");
    EXPECT_EQ(std::get<script::TapElement>(ParseOne("tap 1 2 3")).name, "1 2 3");
    EXPECT_EQ(std::get<script::TapElement>(ParseOne("tap Bed 7")).name, "Bed 7");
}

TEST(ScriptTest, MissingFileIsAnError)
{
    auto script = ReadScript("/nonexistent/demo.txt");
    ASSERT_FALSE(script.ok());
    // The place is the path alone with no line number, as no line was read.
    EXPECT_EQ(script.error().where, "/nonexistent/demo.txt");
}

}  // namespace
