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
