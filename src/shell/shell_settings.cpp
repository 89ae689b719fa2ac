#include "shell/shell_settings.h"

#include <fmt/format.h>
namespace garden {
namespace {

constexpr const char* kShopHostKey = "shop_host";
constexpr const char* kShopHostVariable = "GARDEN_SHOP_HOST";

}  // namespace

engine::Result<std::optional<std::string>> ShopHost(const engine::Configuration& configuration)
{
    auto setting = configuration.Text(kShopHostKey, kShopHostVariable);
    if (!setting) {
        return setting.error();
    }
    if (!*setting) {
        return std::optional<std::string>();
    }
    const std::string& host = (*setting)->value;
    if (!engine::IsBareHost(host)) {
        return engine::Error{fmt::format("setting '{}' ({}) must be a bare host name with an optional port, "
                                         "like shop.example.org or shop.example.org:8443, not \"{}\"",
                                         kShopHostKey, kShopHostVariable, host),
                             (*setting)->where};
    }
    return std::optional<std::string>(host);
}

engine::Result<void> CheckShellSettings(const engine::Configuration& configuration)
{
    if (auto host = ShopHost(configuration); !host) {
        return host.error();
    }
    return {};
}

}  // namespace garden
