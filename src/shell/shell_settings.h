#pragma once

#include "platform/engine/configuration.h"
#include "platform/engine/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace garden {

// The web shop's host, a setting of the app shell: "shop_host" in the configuration file, or the
// environment variable GARDEN_SHOP_HOST. Nothing when it is unset (the shop button is hidden);
// a value that is no bare host name with an optional port is an error naming the setting.
engine::Result<std::optional<std::string>> ShopHost(const engine::Configuration& configuration);

// "shop.example.org", "shop.example.org:8443", "10.0.0.5": host name labels of letters, digits
// and inner hyphens, and an optional port 1-65535. No scheme, path, user, space or brackets.
bool IsBareHost(std::string_view text);

// The app shell's settings checked at start.
engine::Result<void> CheckShellSettings(const engine::Configuration& configuration);

}  // namespace garden
