/*
 * Checks a text log of beacon advertisements in both directions, read in and written out.
 * ParseAdvertisementLog turns text into timed entries or an error with its line, ReplayRadio plays
 * such entries back, and RecordingRadio wraps another radio and writes what it hears to a file.
 * Time comes in through Pump, whose first call after Open fixes second 0 of the log; an entry
 * reaches the reports when its second has come and discovery is on. The tests compare the lines a
 * Reports object gathers, and the last round trip reads a recorded file back.
 */
#include "backends/sim/advertisement_log.h"

#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace backends::sim;
using ::testing::ElementsAre;

namespace {

constexpr const char* kGarden = "e2c56db5-dffb-48d2-b060-d0f5a71096e0";

// Writes down what a radio reports.
struct Reports : devices::BeaconRadioReports
{
    std::vector<std::string> lines;
    void RadioReady() override { lines.push_back("ready"); }
    void RadioFailed(const std::string& message) override { lines.push_back("failed " + message); }
    void RadioAdvertisement(const devices::BeaconAdvertisement& a) override
    {
        // Gives "1:2 -61" for major 1, minor 2 and RSSI -61. UUID and power are left out, so a
        // test that needs them must look at the parsed entries.
        lines.push_back(std::to_string(a.major) + ":" + std::to_string(a.minor) + " " +
                        std::to_string(a.rssi));
    }
};

TEST(AdvertisementLogTest, ReadsLinesSkippingCommentsAndBlanks)
{
    // The odd forms are deliberate: a comment, an empty line, a CRLF ending, leading spaces, a tab
    // and an upper-case UUID. The second entry also holds the limits 65535 for major and -128 for
    // power.
    auto log = ParseAdvertisementLog(
        "# a walk\n\n0.000 e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 3 -71 -59\r\n"
        "  12.5\tE2C56DB5-DFFB-48D2-B060-D0F5A71096E0 65535 0 -100 -128\n",
        "walk.log");
    ASSERT_TRUE(log) << log.error().ToString();
    ASSERT_EQ(log->size(), 2u);
    EXPECT_EQ((*log)[0].advertisement.minor, 3);
    EXPECT_EQ((*log)[1].seconds, 12.5);
    EXPECT_EQ((*log)[1].advertisement.major, 65535);
    EXPECT_EQ((*log)[1].advertisement.power, -128);
    // The text form is lower case, so the upper-case UUID of the second entry compares equal to
    // kGarden.
    EXPECT_EQ(devices::BeaconUuidText((*log)[1].advertisement.uuid), kGarden);
}

struct BadLine
{
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* line;
    // A part of the expected message, not the whole of it.
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup; without it a failure would print the
// struct's raw bytes.
void PrintTo(const BadLine& c, std::ostream* out)
{
    *out << c.name;
}

class AdvertisementLogRejects : public ::testing::TestWithParam<BadLine>
{
};

TEST_P(AdvertisementLogRejects, TheLineWithItsNumber)
{
    const std::string text = std::string("1 ") + kGarden + " 1 1 -60 -59\n" + GetParam().line + "\n";
    auto log = ParseAdvertisementLog(text, "walk.log");
    ASSERT_FALSE(log);
    EXPECT_EQ(log.error().where, "walk.log:2");
    EXPECT_THAT(log.error().message, ::testing::HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AdvertisementLogRejects,
    ::testing::Values(
        BadLine{"TooFewWords", "2 e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -60", "expected SECONDS"},
        BadLine{"TooManyWords", "2 e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -60 -59 7", "more than"},
        BadLine{"BadSeconds", "x e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -60 -59", "seconds"},
        BadLine{"NegativeSeconds", "-1 e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -60 -59", "seconds"},
        BadLine{"TimeGoesBack", "0.5 e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -60 -59", "back"},
        BadLine{"BadUuid", "2 e2c56db5 1 1 -60 -59", "no UUID"},
        BadLine{"MajorTooBig", "2 e2c56db5-dffb-48d2-b060-d0f5a71096e0 65536 1 -60 -59", "major"},
        BadLine{"MinorNotANumber", "2 e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1.5 -60 -59", "minor"},
        BadLine{"RssiOutOfRange", "2 e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -600 -59", "RSSI"},
        BadLine{"PowerOutOfRange", "2 e2c56db5-dffb-48d2-b060-d0f5a71096e0 1 1 -60 200", "power"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdvertisementLogTest, MissingFileIsAnError)
{
    TempDir dir;
    auto log = ReadAdvertisementLog((dir / "none.log").string());
    ASSERT_FALSE(log);
    EXPECT_THAT(log.error().ToString(), ::testing::HasSubstr("none.log"));
}

TEST(ReplayRadioTest, PlaysAtItsTimesFromOpenAndOnlyWhileDiscovering)
{
    // Entries at 0, 0.5, 1 and 2 seconds, told apart by their minors 1 to 4.
    auto log = ParseAdvertisementLog(std::string("0 ") + kGarden + " 1 1 -60 -59\n0.5 " + kGarden +
                                         " 1 2 -61 -59\n" + "1.0 " + kGarden + " 1 3 -62 -59\n2.0 " +
                                         kGarden + " 1 4 -63 -59\n",
                                     "walk.log");
    ASSERT_TRUE(log);
    ReplayRadio radio(std::move(log.value()));
    Reports reports;
    // A Pump before Open must not start the log's clock either: counted from 5, all four entries
    // would be past by 10.
    radio.Pump(5, reports);
    EXPECT_TRUE(reports.lines.empty()) << "nothing before Open";
    radio.Open();
    radio.Pump(10, reports);  // second 0 of the log
    radio.StartDiscovery();
    radio.Pump(10.4, reports);
    radio.Pump(10.6, reports);
    radio.StopDiscovery();
    radio.Pump(11.2, reports);  // 1.0 passes unheard
    radio.Open();               // opened again: ready again, the log goes on
    radio.StartDiscovery();
    radio.Pump(20, reports);
    // With second 0 at 10, minor 1 falls due at 10 before discovery and minor 3 at 11 after it
    // stopped, so both are lost. Minor 2 is due at 10.5 and minor 4 at 12, and both are heard.
    EXPECT_THAT(reports.lines, ElementsAre("ready", "1:2 -61", "ready", "1:4 -63"));
    EXPECT_TRUE(radio.finished());
}

TEST(RecordingRadioTest, WritesWhatItHearsInTheFormatReplayReads)
{
    TempDir dir;
    const std::string path = (dir / "walk.log").string();
    // The struct takes power before RSSI, while a log line has RSSI before power. The two values
    // differ in both entries, so a mix-up would show.
    auto inner = std::make_unique<ReplayRadio>(
        std::vector<LoggedAdvertisement>{{0.25, {*devices::ParseBeaconUuid(kGarden), 2, 9, -59, -58}},
                                         {1.5, {*devices::ParseBeaconUuid(kGarden), 300, 65535, 4, -99}}});
    {
        // The block ends the recorder's life before the file is read back.
        auto recorder = RecordingRadio::Create(std::move(inner), path);
        ASSERT_TRUE(recorder);
        Reports reports;
        (*recorder)->Open();
        (*recorder)->StartDiscovery();
        (*recorder)->Pump(3, reports);
        (*recorder)->Pump(3.25, reports);
        (*recorder)->Pump(4.5, reports);
        // The clock starts at 3, so the pumps at 3.25 and 4.5 fall on the entries' own times, 0.25
        // and 1.5.
        EXPECT_THAT(reports.lines, ElementsAre("ready", "2:9 -58", "300:65535 -99"));
    }
    auto read = ReadAdvertisementLog(path);
    ASSERT_TRUE(read) << read.error().ToString();
    ASSERT_EQ(read->size(), 2u);
    EXPECT_DOUBLE_EQ((*read)[0].seconds, 0.25);
    EXPECT_DOUBLE_EQ((*read)[1].seconds, 1.5);
    EXPECT_EQ((*read)[1].advertisement.minor, 65535);
    EXPECT_EQ((*read)[1].advertisement.power, 4);
}

TEST(RecordingRadioTest, UnwritableFileIsAnError)
{
    TempDir dir;
    // The folder "no/such" does not exist, and Create must report that at once, before anything is
    // heard.
    auto recorder = RecordingRadio::Create(std::make_unique<ReplayRadio>(std::vector<LoggedAdvertisement>{}),
                                           (dir / "no/such/folder.log").string());
    EXPECT_FALSE(recorder);
}

}  // namespace
