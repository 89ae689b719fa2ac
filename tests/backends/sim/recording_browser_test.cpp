/*
 * Checks that opening an address adds it to the browser's own list and writes it as one JSON line
 * to the action record.
 */
#include "backends/sim/recording_browser.h"

#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace backends::sim;

TEST(RecordingBrowserTest, RecordsTheAddressAndLaunchesNothing)
{
    TempDir temp;
    auto record = devices::ActionRecord::Open((temp / "record.jsonl").string());
    ASSERT_TRUE(record.ok());
    RecordingBrowser browser(*record);
    browser.Open("https://shop.example/");
    EXPECT_THAT(browser.opened(), ::testing::ElementsAre("https://shop.example/"));
    std::ifstream in(temp / "record.jsonl");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared as exact text, so the order of the keys and the closing newline count too.
    EXPECT_EQ(text, "{\"device\":\"external-browser\",\"url\":\"https://shop.example/\"}\n");
}
