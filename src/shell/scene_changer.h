#pragma once

#include "platform/engine/component.h"

#include <string>

namespace garden {

// Scene loading by name and the link to the garden's web shop, for controls of the menu scene
// (bound in the scene: LoadScene with the scene's name, LaunchEshopWebBrowser). Keeps no state.
class SceneChanger : public engine::Component
{
public:
    // Loads the scene `name` in single mode: every loaded scene is closed and `name` is the only
    // one (at the end of the frame when called from a control). Needs no instance.
    static void LoadScene(engine::Player& player, const std::string& name);

    // Opens "https://" + the shop host + "/" in the external browser (never the in-app one).
    void LaunchEshopWebBrowser();
    // Whether the app has a web shop host set (the shop button is hidden otherwise).
    static bool HasShop(engine::Player& player);
};

}  // namespace garden
