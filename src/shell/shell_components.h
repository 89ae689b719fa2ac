#pragma once

#include "platform/engine/component_registry.h"

namespace garden {

// Registers the app shell's components and the operations scenes bind to their controls:
// SettingsManager.ShowSettings, SceneChanger.LoadScene (static, with the scene's name),
// SceneChanger.LaunchEshopWebBrowser (hidden without a shop host), ButtonNavigator.ShowHomeMenu.
void RegisterShellComponents(engine::ComponentRegistry& registry);

}  // namespace garden
