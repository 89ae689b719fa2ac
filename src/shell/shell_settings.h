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

// The app shell's settings checked at start.
engine::Result<void> CheckShellSettings(const engine::Configuration& configuration);

}  // namespace garden
