/*
 * Checks how a setting is looked up: an environment variable wins over the configuration file, and
 * a setting found in neither is empty rather than an error. Each value found carries the place it
 * came from, and a value of the wrong type is an error at that place. The fixture writes a real
 * file and reads it back, and the tests change the process environment, which is cleared after
 * each one. A separate table covers which texts count as a bare host.
 */
#include "platform/engine/configuration.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace engine;

namespace {

struct ConfigurationTest : ::testing::Test
{
    TempDir temp;
    // Built from temp, so it must stay declared after it.
    std::string path = (temp / "config.json").string();

    Configuration Read(const std::string& text)
    {
        // The unnamed stream closes at the end of this statement, so the text is on disk before it
        // is read.
        std::ofstream(path) << text;
        auto read = Configuration::Read(path);
        EXPECT_TRUE(read.ok()) << read.error().ToString();
        return read.ok() ? std::move(read.value()) : Configuration();
    }
    void TearDown() override
    {
        // Variables belong to the whole process and would otherwise reach into the next test.
        unsetenv("GARDEN_TEST_HOST");
        unsetenv("GARDEN_TEST_FLAG");
    }
};

TEST_F(ConfigurationTest, VariableOverFileOverNothingWithWhereItCameFrom)
{
    Configuration none;
    EXPECT_FALSE(none.Text("host", "GARDEN_TEST_HOST")->has_value());
    EXPECT_EQ(none.Find("host"), nullptr);

    Configuration file = Read("{\n  \"host\": \"shop.example\",\n  \"flag\": true\n}");
    auto host = file.Text("host", "GARDEN_TEST_HOST");
    ASSERT_TRUE(host.ok() && host->has_value());
    EXPECT_EQ((*host)->value, "shop.example");
    EXPECT_EQ((*host)->where, path + ":2:11");
    EXPECT_EQ(file.Flag("flag", "GARDEN_TEST_FLAG").value(), true);

    setenv("GARDEN_TEST_HOST", "other.example", 1);
    setenv("GARDEN_TEST_FLAG", "no", 1);
    host = file.Text("host", "GARDEN_TEST_HOST");
    EXPECT_EQ((*host)->value, "other.example");
    EXPECT_EQ((*host)->where, "GARDEN_TEST_HOST");
    EXPECT_EQ(file.Flag("flag", "GARDEN_TEST_FLAG").value(), false);
    setenv("GARDEN_TEST_HOST", "", 1);  // empty is unset
    EXPECT_EQ(file.Text("host", "GARDEN_TEST_HOST").value()->value, "shop.example");
}

TEST_F(ConfigurationTest, WrongTypesAreErrorsAtTheirPosition)
{
    // The file is stricter than the environment: the text "yes" is no flag here, while the
    // variable above could say "no". With nullptr no variable takes part.
    Configuration file = Read("{\n  \"host\": 12,\n  \"flag\": \"yes\"\n}");
    EXPECT_EQ(file.Text("host", nullptr).error().ToString(), path + ":2:11: setting 'host' must be a text");
    EXPECT_EQ(file.Flag("flag", nullptr).error().ToString(),
              path + ":3:11: setting 'flag' must be true or false");
    setenv("GARDEN_TEST_FLAG", "maybe", 1);
    EXPECT_EQ(file.Flag("flag", "GARDEN_TEST_FLAG").error().ToString(),
              "GARDEN_TEST_FLAG: must be true or false, not \"maybe\"");

    std::ofstream(path) << "[1]";
    EXPECT_EQ(Configuration::Read(path).error().ToString(),
              path + ":1:1: the configuration must be a JSON object");
}

TEST(ConfigurationHostTest, ABareHostIsAHostNameWithAnOptionalPortAndNothingElse)
{
    // Ports 0 and 65536 lie just outside the valid range of 1 to 65535.
    struct Case
    {
        const char* text;
        bool bare;
    } cases[] = {
        {"shop.example.org", true},    {"shop.example.org:8443", true},   {"localhost", true},
        {"10.0.0.5:443", true},        {"xn--bcher-kva.example", true},   {"https://shop.example.org", false},
        {"shop.example.org/", false},  {"shop.example.org/path", false},  {"shop example.org", false},
        {" shop.example.org", false},  {"user@shop.example.org", false},  {"shop.example.org:", false},
        {"shop.example.org:0", false}, {"shop.example.org:65536", false}, {"shop.example.org:+80", false},
        {"shop..example.org", false},  {"-shop.example.org", false},      {"shop.example.org.", false},
        {"[::1]:443", false},          {"shop.example.org?x=1", false},   {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBareHost(c.text), c.bare) << '"' << c.text << '"';
    }
}

}  // namespace
