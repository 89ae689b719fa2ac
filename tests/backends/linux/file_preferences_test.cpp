/*
 * Checks the preferences store against real files in a temporary folder: where its file lies, what
 * survives a flush, how damaged content is handled, and what a kill in mid-write leaves. The
 * fixture supplies the folder, a captured log and the file's path; a test writes starting content,
 * opens a store, and judges it by its return values, the bytes on disk and the log lines.
 * Persistence is proved by opening a second store on the same path, since the first could answer
 * from memory.
 */
#include "backends/linux/file_preferences.h"

#include "platform/engine/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

using namespace backends::linux;

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does, so where the
// difference matters the tests ask for existence separately.
std::string Contents(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct FilePreferencesTest : ::testing::Test
{
    TempDir temp;
    engine::CaptureLog log;
    // Built from `temp`, so it must stay declared after it: members are initialized in order of
    // declaration.
    std::filesystem::path file = temp / "garden-guide/preferences.json";

    void Write(const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so the text is flushed and closed before a store opens the
        // file.
        std::ofstream(file) << text;
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
};

TEST_F(FilePreferencesTest, PathFollowsTheDesktopsConfigFolder)
{
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    EXPECT_EQ(FilePreferences::DefaultPath(), "/xdg/config/garden-guide/preferences.json");
    // An empty and a relative folder are both passed over in favour of HOME's .config.
    for (const char* unusable : {"", "relative/config"}) {
        setenv("XDG_CONFIG_HOME", unusable, 1);
        setenv("HOME", "/home/visitor", 1);
        EXPECT_EQ(FilePreferences::DefaultPath(), "/home/visitor/.config/garden-guide/preferences.json");
    }
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(FilePreferencesTest, ValuesSurviveAFlushAndOtherContentIsKept)
{
    {
        FilePreferences store(file.string());  // no file, no folder yet
        EXPECT_EQ(store.GetInt("Beacons", 1), 1);
        store.SetInt("Beacons", 0);
        store.SetInt("Vibration", -7);
        EXPECT_EQ(store.GetInt("Beacons", 1), 0);
        ASSERT_TRUE(store.Flush());
    }
    FilePreferences again(file.string());
    EXPECT_EQ(again.GetInt("Beacons", 1), 0);
    EXPECT_EQ(again.GetInt("Vibration", 1), -7);
    // A missing file is a normal first start and earns no log line.
    EXPECT_EQ(log.lines().size(), 0u) << log.Dump();

    // A value that is no integer reads as absent, is one warning, and stays in the file.
    Write(
        "{\n  \"Beacons\": 0,\n  \"Vibration\": \"on\",\n  \"SoundEffects\": 2.5,\n  \"Big\": 9999999999\n}");
    FilePreferences odd(file.string());
    EXPECT_EQ(odd.GetInt("Beacons", 1), 0);
    EXPECT_EQ(odd.GetInt("Vibration", 1), 1);
    // 2.5 is not cut to 2: the caller's default comes back.
    EXPECT_EQ(odd.GetInt("SoundEffects", 0), 0);
    EXPECT_EQ(odd.GetInt("Big", 3), 3);
    EXPECT_TRUE(log.Has(file.string() + ":3:16: preference 'Vibration' is no integer and reads as absent"))
        << log.Dump();
    // One each for the text, the fraction and 9999999999, which is beyond a 32-bit int.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 3) << log.Dump();
    odd.SetInt("Beacons", 1);
    ASSERT_TRUE(odd.Flush());
    EXPECT_NE(Contents(file).find("\"Vibration\": \"on\""), std::string::npos) << Contents(file);
    FilePreferences reread(file.string());
    EXPECT_EQ(reread.GetInt("Beacons", 0), 1);
}

TEST_F(FilePreferencesTest, CorruptFileIsMovedAsideNeverOverwritten)
{
    struct Case
    {
        const char* text;
        const char* where;
    } cases[] = {
        {"{\"Beacons\": 1,", ":1:15"},
        {"[1, 2]", ":1:1"},
        {"", ":1:1"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log.Clear();
        Write(c.text);
        FilePreferences store(file.string());
        EXPECT_EQ(store.GetInt("Beacons", 5), 5);
        // Files set aside in earlier rounds stay in the folder, so the names run .corrupt,
        // .corrupt.1, .corrupt.2.
        const std::string aside = file.string() + ".corrupt" + (round ? "." + std::to_string(round) : "");
        EXPECT_EQ(Contents(aside), c.text);
        EXPECT_FALSE(std::filesystem::exists(file));
        ASSERT_EQ(log.CountLevel(engine::LogLevel::Warning), 1) << log.Dump();
        EXPECT_EQ(log.lines()[0].text.rfind(file.string() + c.where, 0), 0u) << log.Dump();
        EXPECT_NE(log.lines()[0].text.find("it is kept as " + aside), std::string::npos) << log.Dump();
        store.SetInt("Beacons", 0);
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(Contents(aside), c.text);
        ++round;
    }
}

TEST_F(FilePreferencesTest, UnwritableFolderIsAnErrorAndTheValuesStayInMemory)
{
    // A plain file where the folder should be blocks the write even for root, whom permission bits
    // would not stop.
    std::ofstream(temp / "not-a-folder") << "x";
    FilePreferences store((temp / "not-a-folder/preferences.json").string());
    store.SetInt("Beacons", 0);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(store.GetInt("Beacons", 1), 0);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("cannot write the preferences " +
                                  (temp / "not-a-folder/preferences.json").string()),
              1)
        << log.Dump();
}

// A child flushes over and over, every key holding the round's number; it is killed at a random
// moment. The file must then be one whole flush: parseable, every key the same number.
TEST_F(FilePreferencesTest, KilledAtAnyMomentLeavesTheOldFileOrTheNewOneWhole)
{
    std::mt19937 random(1234);
    int previous = -1;
    int stalls = 0;  // kills in a row with no new flush: a slow (sanitized, loaded) child gets longer
    // The counter hides the function of the same name, which is why the call below is written
    // `::kill`.
    for (int kill = 0; kill < 40; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FilePreferences store(file.string());
            // Continues from the number on disk, so rounds rise from one child to the next; with
            // no file the first is 1. The loop has no exit, so the child never returns into the
            // test framework.
            for (int round = store.GetInt("k0", 0) + 1;; ++round) {
                for (int k = 0; k < 200; ++k) {
                    store.SetInt("k" + std::to_string(k), round);
                }
                store.Flush();
            }
        }
        // Between 200 and 20199 microseconds, stretched by the stalls: 5200 after two stalls
        // becomes 15600.
        std::this_thread::sleep_for(std::chrono::microseconds((200 + random() % 20000) * (1 + stalls)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first makes sure that nobody is still writing when the file is read.
        waitpid(child, &status, 0);

        if (!std::filesystem::exists(file)) {
            continue;  // killed before the first flush
        }
        const std::string text = Contents(file);
        auto parsed = ParsePreferences(file.string(), text);
        ASSERT_TRUE(parsed.ok()) << "kill " << kill << ": " << parsed.error().ToString();
        const int round = parsed->object.value("k0", -1);
        ASSERT_EQ(parsed->object.size(), 200u) << "kill " << kill;
        for (const auto& [key, value] : parsed->object.items()) {
            ASSERT_EQ(value, round) << "kill " << kill << ", key " << key;
        }
        // Equal is allowed: a child killed before its first complete flush leaves its
        // predecessor's file.
        EXPECT_GE(round, previous);
        stalls = round > previous ? 0 : stalls + 1;
        previous = round;
    }
    // A new store removes what killed flushes left behind.
    FilePreferences store(file.string());
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        EXPECT_EQ(entry.path(), file);
    }
    // Shows that flushes did get through, so the checks in the loop were not all skipped.
    EXPECT_GT(previous, 1);
}

}  // namespace
