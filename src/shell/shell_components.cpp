/*
 * Ties the shell's component types and methods to the strings by which scenes name them, so a
 * string changed here must change in the scenes too.
 */
#include "shell/shell_components.h"

#include "shell/button_navigator.h"
#include "shell/scene_changer.h"
#include "shell/settings_manager.h"

namespace garden {

void RegisterShellComponents(engine::ComponentRegistry& registry)
{
    registry.Register<SettingsManager>("SettingsManager");
    registry.RegisterOperation("SettingsManager", "ShowSettings", &SettingsManager::ShowSettings);
    registry.Register<SceneChanger>("SceneChanger");
    registry.RegisterStaticOperation("SceneChanger", "LoadScene", &SceneChanger::LoadScene);
    // HasShop goes along as the condition for offering this operation.
    registry.RegisterOperation("SceneChanger", "LaunchEshopWebBrowser", &SceneChanger::LaunchEshopWebBrowser,
                               &SceneChanger::HasShop);
    registry.Register<ButtonNavigator>("ButtonNavigator");
    registry.RegisterOperation("ButtonNavigator", "ShowHomeMenu", &ButtonNavigator::ShowHomeMenu);
}

}  // namespace garden
