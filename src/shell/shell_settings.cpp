/*
 * Reads and checks the shop host, with ShopHost as the single place that passes the key and
 * variable names to the configuration.
 */
#include "shell/shell_settings.h"

#include <fmt/format.h>
namespace garden {
namespace {

constexpr const char* kShopHostKey = "shop_host";
constexpr const char* kShopHostVariable = "GARDEN_SHOP_HOST";

}  // namespace

engine::Result<std::optional<std::string>> ShopHost(const engine::Configuration& configuration)
{
    return configuration.Host(kShopHostKey, kShopHostVariable, "a bare host name",
                              "shop.example.org or shop.example.org:8443");
}

engine::Result<void> CheckShellSettings(const engine::Configuration& configuration)
{
    // An unset host passes, because ShopHost then succeeds with an empty optional; only its error
    // fails the check.
    if (auto host = ShopHost(configuration); !host) {
        return host.error();
    }
    return {};
}

}  // namespace garden
