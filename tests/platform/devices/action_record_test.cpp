/*
 * These tests cover the log of device actions, one JSON object per line, by reading back the file
 * it writes. They check that lines are appended and flushed at once, that an environment variable
 * can name the file, and that failures to open and to write are told apart: the first is an error
 * result, the second a warning.
 */
#include "platform/devices/action_record.h"

#include "platform/engine/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace devices;

namespace {

// Opens the file anew on each call, so it sees only what the record has already flushed.
std::string Contents(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ActionRecordTest, EachActionIsOneFlushedLineAppendedToTheFile)
{
    TempDir temp;
    const auto path = temp / "record.jsonl";
    // The temporary stream closes at the end of this statement, so its line is in the file before
    // the record opens it.
    std::ofstream(path) << "{\"device\":\"earlier\"}\n";
    auto record = ActionRecord::Open(path.string());
    ASSERT_TRUE(record.ok()) << record.error().ToString();
    EXPECT_TRUE(record->enabled());
    record->Write("external-browser", {{"url", "https://shop.example/"}});
    // Flushed at once: another reader sees the line while the record is still open.
    EXPECT_EQ(
        Contents(path),
        "{\"device\":\"earlier\"}\n{\"device\":\"external-browser\",\"url\":\"https://shop.example/\"}\n");
    record->Write("vibration");
    // The last '{' starts the last line, which holds as long as no field value contains a brace.
    EXPECT_EQ(Contents(path).substr(Contents(path).rfind('{')), "{\"device\":\"vibration\"}\n");
    // The device comes first even where a field's name sorts before it.
    record->Write("sound", {{"clip", "sounds/beacon_chime.wav"}});
    EXPECT_EQ(Contents(path).substr(Contents(path).rfind('{')),
              "{\"device\":\"sound\",\"clip\":\"sounds/beacon_chime.wav\"}\n");
}

TEST(ActionRecordTest, EnvironmentNamesTheFileAndAnUnopenableOneIsAnError)
{
    TempDir temp;
    unsetenv(ActionRecord::kVariable);
    auto none = ActionRecord::FromEnvironment();
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->enabled());
    none->Write("external-browser", {{"url", "https://x/"}});  // writes nothing, no error

    const std::string missing = (temp / "no/such/folder/record.jsonl").string();
    setenv(ActionRecord::kVariable, missing.c_str(), 1);
    auto failed = ActionRecord::FromEnvironment();
    // The variable belongs to the whole process, so it is removed before the assertion below can
    // end the test early.
    unsetenv(ActionRecord::kVariable);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().where, missing);
    EXPECT_NE(failed.error().message.find("cannot open the record of device actions"), std::string::npos);
}

TEST(ActionRecordTest, FailedWriteIsOneWarning)
{
    engine::CaptureLog log;
    // On Linux this device opens normally but fails writes as if the disk were full. Two failed
    // writes must give one warning, not two.
    auto record = ActionRecord::Open("/dev/full");
    ASSERT_TRUE(record.ok()) << record.error().ToString();
    record->Write("vibration");
    record->Write("vibration");
    EXPECT_EQ(log.CountContaining("cannot write the record of device actions /dev/full"), 1) << log.Dump();
}

}  // namespace
