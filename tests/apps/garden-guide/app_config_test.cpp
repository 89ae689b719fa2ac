#include "garden-guide/app_config.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace garden;

namespace {

struct AppConfigTest : ::testing::Test
{
    TempDir temp;
    std::filesystem::path file = temp / "config.json";

    void Write(const std::string& text) { std::ofstream(file) << text; }
    void TearDown() override
    {
        unsetenv("GARDEN_FONT");
        unsetenv("GARDEN_FULLSCREEN");
    }
};

TEST_F(AppConfigTest, FileSettingsOverDefaultsAndEnvironmentOverFile)
{
    EXPECT_EQ(AppConfig::Read("", "assets")->assetsRoot, "assets");
    EXPECT_EQ(AppConfig::Read("", "assets")->fontFile, "");

    Write(
        R"({"assets": "/srv/garden", "font": "/fonts/a.ttf", "fullscreen": true, "siteHost": "garden.example"})");
    auto config = AppConfig::Read(file.string(), "assets");
    ASSERT_TRUE(config.ok()) << config.error().ToString();
    EXPECT_EQ(config->assetsRoot, "/srv/garden");
    EXPECT_EQ(config->fontFile, "/fonts/a.ttf");
    EXPECT_TRUE(config->fullscreen);
    EXPECT_EQ(*config->configuration.Find("siteHost"), "garden.example");

    setenv("GARDEN_FONT", "/fonts/b.ttf", 1);
    setenv("GARDEN_FULLSCREEN", "no", 1);
    EXPECT_EQ(AppConfig::Read(file.string(), "assets")->fontFile, "/fonts/b.ttf");
    EXPECT_FALSE(AppConfig::Read(file.string(), "assets")->fullscreen);
    setenv("GARDEN_FULLSCREEN", "maybe", 1);
    EXPECT_EQ(AppConfig::Read(file.string(), "assets").error().ToString(),
              "GARDEN_FULLSCREEN: must be true or false, not \"maybe\"");
}

TEST_F(AppConfigTest, BadFileIsAnErrorAtItsPosition)
{
    struct Case
    {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"{\n  \"font\": 12\n}", ":2:11"},
        {"{\n  \"fullscreen\": \"yes\"\n}", ":2:17"},
        {"[1, 2]", ":1:1"},
        {"{\n  \"assets\": \"x\",\n  oops\n}", ":3:"},
    };
    for (const Case& c : cases) {
        Write(c.text);
        auto config = AppConfig::Read(file.string(), "assets");
        ASSERT_FALSE(config.ok()) << c.text;
        EXPECT_NE(config.error().where.find(file.string() + c.where), std::string::npos)
            << c.text << " -> " << config.error().ToString();
    }
}

}  // namespace
