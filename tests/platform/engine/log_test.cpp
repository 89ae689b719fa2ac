#include "platform/engine/log.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(LogTest, CaptureSeesLevelsAndExactLines)
{
    CaptureLog log;
    Log::Info("plain {}", 1);
    Log::Warning("careful");
    Log::Error("broken");
    EXPECT_EQ(log.Count(LogLevel::Info, "plain 1"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "careful"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "broken"), 1);
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(LogTest, SecretsNeverReachASink)
{
    CaptureLog log;
    Log::AddSecret("hunter22");
    Log::AddSecret("Basic YWRtaW46aHVudGVyMjI=");
    Log::AddSecret("ab");  // too short to mask without hiding plain text
    Log::Info("password=hunter22&again=hunter22");
    Log::Info("Authorization: Basic YWRtaW46aHVudGVyMjI=");
    Log::Info("about");
    Log::RemoveSecret("hunter22");
    Log::RemoveSecret("Basic YWRtaW46aHVudGVyMjI=");
    Log::Info("hunter22");
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[0].text, "password=***&again=***");
    EXPECT_EQ(log.lines()[1].text, "Authorization: ***");
    EXPECT_EQ(log.lines()[2].text, "about");
    EXPECT_EQ(log.lines()[3].text, "hunter22");
}

namespace {
// A value that counts how often it is formatted.
struct Counted
{
    int* formatted;
};
}  // namespace

template <>
struct fmt::formatter<Counted> : fmt::formatter<int>
{
    auto format(const Counted& value, fmt::format_context& context) const
    {
        return fmt::formatter<int>::format(++*value.formatted, context);
    }
};

// A line below the minimum level is dropped before its values are formatted (a frame's info lines
// cost nothing when only warnings are kept).
TEST(LogTest, LinesBelowTheMinimumLevelAreNeitherWrittenNorFormatted)
{
    CaptureLog log;
    int formatted = 0;
    Log::SetMinimumLevel(LogLevel::Warning);
    Log::Info("dropped {}", Counted{&formatted});
    Log::Warning("kept {}", Counted{&formatted});
    Log::SetMinimumLevel(LogLevel::Info);
    Log::Info("kept again {}", Counted{&formatted});
    EXPECT_EQ(formatted, 2);
    ASSERT_EQ(log.lines().size(), 2u) << log.Dump();
    EXPECT_EQ(log.lines()[0].text, "kept 1");
    EXPECT_EQ(log.lines()[1].text, "kept again 2");
}
