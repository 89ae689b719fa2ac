/*
 * Checks how AppConfig gathers its settings from defaults, a JSON file and environment variables,
 * each overriding the one before. The tests write a file into a temporary folder, read it, then
 * set variables and read again, so a changed result shows which source won. Bad values must come
 * back as errors that name the variable or the place in the file. The environment belongs to the
 * whole process, so the fixture undoes its changes after each test.
 */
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

    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // Read that follows. Each call replaces the earlier content.
    void Write(const std::string& text) { std::ofstream(file) << text; }
    void TearDown() override
    {
        unsetenv("GARDEN_FONT");
        unsetenv("GARDEN_FULLSCREEN");
        unsetenv("GARDEN_MAX_PICTURE_PIXELS");
        unsetenv("GARDEN_RENDERER");
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", home.c_str(), 1);
    }
    // Taken when the fixture is built, before a test body can change HOME, so that TearDown can
    // put it back.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
};

TEST_F(AppConfigTest, FileSettingsOverDefaultsAndEnvironmentOverFile)
{
    // An empty path reads no file: the second argument becomes the assets folder and the other
    // settings keep their defaults.
    EXPECT_EQ(AppConfig::Read("", "assets")->assetsRoot, "assets");
    EXPECT_EQ(AppConfig::Read("", "assets")->fontFile, "");

    Write(
        R"({"assets": "/srv/garden", "font": "/fonts/a.ttf", "fullscreen": true, "siteHost": "garden.example"})");
    auto config = AppConfig::Read(file.string(), "assets");
    ASSERT_TRUE(config.ok()) << config.error().ToString();
    EXPECT_EQ(config->assetsRoot, "/srv/garden");
    EXPECT_EQ(config->fontFile, "/fonts/a.ttf");
    EXPECT_TRUE(config->fullscreen);
    // The whole file stays reachable by key through configuration, beside the settings that have a
    // member of their own.
    EXPECT_EQ(*config->configuration.Find("siteHost"), "garden.example");

    setenv("GARDEN_FONT", "/fonts/b.ttf", 1);
    // The file says true, so a false result can only come from the variable; "no" is accepted as a
    // false value.
    setenv("GARDEN_FULLSCREEN", "no", 1);
    EXPECT_EQ(AppConfig::Read(file.string(), "assets")->fontFile, "/fonts/b.ttf");
    EXPECT_FALSE(AppConfig::Read(file.string(), "assets")->fullscreen);
    // A variable that cannot be understood is an error, even though the file holds a usable value.
    setenv("GARDEN_FULLSCREEN", "maybe", 1);
    EXPECT_EQ(AppConfig::Read(file.string(), "assets").error().ToString(),
              "GARDEN_FULLSCREEN: must be true or false, not \"maybe\"");
}

TEST_F(AppConfigTest, PicturePixelLimitFromFileOrEnvironment)
{
    EXPECT_EQ(AppConfig::Read("", "assets")->maxPicturePixels, 4096 * 4096);
    Write(R"({"maxPicturePixels": 1000000})");
    EXPECT_EQ(AppConfig::Read(file.string(), "assets")->maxPicturePixels, 1000000);
    setenv("GARDEN_MAX_PICTURE_PIXELS", "50000000", 1);
    EXPECT_EQ(AppConfig::Read(file.string(), "assets")->maxPicturePixels, 50000000);
    // The whole text must be a number: "12px" fails for its ending, "0" and "-5" for not being
    // above 0.
    for (const char* bad : {"0", "-5", "many", "12px"}) {
        setenv("GARDEN_MAX_PICTURE_PIXELS", bad, 1);
        EXPECT_EQ(
            AppConfig::Read(file.string(), "assets").error().ToString(),
            std::string("GARDEN_MAX_PICTURE_PIXELS: must be a whole number above 0, not \"") + bad + "\"");
    }
}

TEST_F(AppConfigTest, RendererFromFileOrEnvironment)
{
    using backends::sdl::Renderer;
    EXPECT_EQ(AppConfig::Read("", "assets")->renderer, Renderer::Auto);
    Write(R"({"renderer": "software"})");
    EXPECT_EQ(AppConfig::Read(file.string(), "assets")->renderer, Renderer::Software);
    setenv("GARDEN_RENDERER", "gpu", 1);
    EXPECT_EQ(AppConfig::Read(file.string(), "assets")->renderer, Renderer::Gpu);
    // An explicit "auto" is a setting like the others and replaces the file's "software"; it does
    // not mean unset.
    setenv("GARDEN_RENDERER", "auto", 1);
    EXPECT_EQ(AppConfig::Read(file.string(), "assets")->renderer, Renderer::Auto);
    setenv("GARDEN_RENDERER", "opengl", 1);
    EXPECT_EQ(
        AppConfig::Read(file.string(), "assets").error().ToString(),
        "GARDEN_RENDERER: setting 'renderer' must be \"auto\", \"gpu\" or \"software\", not \"opengl\"");
}

// Without --config the desktop's file is read: under $XDG_CONFIG_HOME, else under $HOME/.config.
TEST_F(AppConfigTest, WithoutAFileGivenTheDesktopsOneIsRead)
{
    // Nothing has been written at this path yet: a path that is given comes back as it is, without
    // a check that it exists.
    EXPECT_EQ(AppConfig::FileToRead(file.string()), file.string());
    const auto xdg = temp / "xdg";
    const auto desktop = xdg / "garden-guide" / "config.json";
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    // The empty result can go straight to Read, which then uses the defaults.
    EXPECT_EQ(AppConfig::FileToRead(""), "") << "a desktop without the file needs none";

    std::filesystem::create_directories(desktop.parent_path());
    std::ofstream(desktop) << R"({"server": "garden.example.org", "font": "/fonts/desktop.ttf"})";
    ASSERT_EQ(AppConfig::FileToRead(""), desktop.string());
    auto config = AppConfig::Read(AppConfig::FileToRead(""), "assets");
    ASSERT_TRUE(config.ok()) << config.error().ToString();
    EXPECT_EQ(config->fontFile, "/fonts/desktop.ttf");
    EXPECT_EQ(*config->configuration.Find("server"), "garden.example.org");

    std::ofstream(desktop) << "{\n  \"server\": \"garden.example.org\",\n  oops\n}";
    auto bad = AppConfig::Read(AppConfig::FileToRead(""), "assets");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().where.rfind(desktop.string() + ":3:", 0), 0u) << bad.error().ToString();

    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (temp / "home").c_str(), 1);
    // HOME now points to a folder without the file, so the fallback finds nothing until it is
    // written below.
    EXPECT_EQ(AppConfig::FileToRead(""), "");
    const auto underHome = temp / "home" / ".config" / "garden-guide" / "config.json";
    std::filesystem::create_directories(underHome.parent_path());
    std::ofstream(underHome) << "{}";
    EXPECT_EQ(AppConfig::FileToRead(""), underHome.string());
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(AppConfig::FileToRead(""), underHome.string()) << "a relative XDG_CONFIG_HOME is ignored";
}

TEST_F(AppConfigTest, BadFileIsAnErrorAtItsPosition)
{
    struct Case
    {
        const char* text;
        const char* where;
    };
    // Positions are line and column, counted from 1, and point at the value, not its key. In the
    // first case two spaces, the six characters of "font" in quotes, a colon and a space put 12 at
    // column 11. Renderer names are case-sensitive, so "Software" fails. 1e309 is beyond the range
    // of a double and fails even under a key such as x. The last case leaves its column open.
    const Case cases[] = {
        {"{\n  \"font\": 12\n}", ":2:11"},
        {"{\n  \"fullscreen\": \"yes\"\n}", ":2:17"},
        {"[1, 2]", ":1:1"},
        {"{\n  \"maxPicturePixels\": 2.5\n}", ":2:23"},
        {"{\n  \"maxPicturePixels\": 0\n}", ":2:23"},
        {"{\n  \"renderer\": \"Software\"\n}", ":2:15"},
        {"{\n  \"renderer\": 1\n}", ":2:15"},
        {"{\"font\": \"a\",\n \"x\": 1e309}", ":2:7"},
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
