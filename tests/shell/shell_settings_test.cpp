/*
 * Reads the shop host from a config file, from an environment variable and from neither, and
 * checks that the variable overrides the file and that an error points at whichever source held
 * the bad value.
 */
#include "shell/shell_settings.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace garden;

namespace {

TEST(ShellSettingsTest, ShopHostFromTheFileOrTheEnvironmentAndErrorsNameTheSetting)
{
    TempDir temp;
    const std::string path = (temp / "config.json").string();
    std::ofstream(path) << "{\n  \"shop_host\": \"https://shop.example\"\n}";
    auto configuration = engine::Configuration::Read(path);
    ASSERT_TRUE(configuration.ok());
    auto host = ShopHost(configuration.value());
    ASSERT_FALSE(host.ok());
    // Two spaces, the 11-character quoted key, a colon and a space fill columns 1 to 15, so column
    // 16 is the value's opening quote.
    EXPECT_EQ(host.error().where, path + ":2:16");
    EXPECT_NE(host.error().message.find("setting 'shop_host' (GARDEN_SHOP_HOST) must be a bare host name"),
              std::string::npos)
        << host.error().message;
    EXPECT_FALSE(CheckShellSettings(configuration.value()).ok());

    setenv("GARDEN_SHOP_HOST", "shop.example:8443", 1);
    EXPECT_EQ(ShopHost(configuration.value()).value(), "shop.example:8443");
    setenv("GARDEN_SHOP_HOST", "shop.example/", 1);
    EXPECT_EQ(ShopHost(configuration.value()).error().where, "GARDEN_SHOP_HOST");
    unsetenv("GARDEN_SHOP_HOST");

    EXPECT_EQ(ShopHost(engine::Configuration()).value(), std::nullopt);
}

}  // namespace
