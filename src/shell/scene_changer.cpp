/*
 * Loads scenes by name and opens the web shop in an external browser. HasShop and
 * LaunchEshopWebBrowser both go through ShopHostOf, so the check and the link rest on the same
 * setting. Failures end in the log and are not returned to the caller.
 */
#include "shell/scene_changer.h"

#include "platform/devices/external_browser.h"
#include "platform/engine/configuration.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "shell/shell_settings.h"

namespace garden {
namespace {

std::optional<std::string> ShopHostOf(engine::Player& player)
{
    const auto* configuration = player.Find<const engine::Configuration>();
    if (!configuration) {
        return std::nullopt;
    }
    // The error of a malformed setting is dropped here, so it counts as no shop, just like an
    // unset one.
    auto host = ShopHost(*configuration);
    return host ? host.value() : std::nullopt;
}

}  // namespace

void SceneChanger::LoadScene(engine::Player& player, const std::string& name)
{
    if (auto loaded = player.LoadScene(name); !loaded) {
        engine::Log::Error("LoadScene failed: {}", loaded.error().ToString());
    }
}

bool SceneChanger::HasShop(engine::Player& player)
{
    return ShopHostOf(player).has_value();
}

void SceneChanger::LaunchEshopWebBrowser()
{
    const auto host = ShopHostOf(player());
    if (!host) {
        engine::Log::Warning("SceneChanger: no web shop host is set (shop_host)");
        return;
    }
    auto* browser = player().Find<devices::ExternalBrowser>();
    if (!browser) {
        engine::Log::Error("SceneChanger: no external browser");
        return;
    }
    browser->Open("https://" + *host + "/");
}

}  // namespace garden
