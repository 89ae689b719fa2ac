#pragma once

#include "platform/engine/component.h"
#include "platform/engine/settings.h"
#include "platform/ui/element.h"

namespace ui {
class Button;
}

#include <string>

namespace garden {

struct ButtonNavigatorSettings
{
    // The screen's own container of "BackButton" (its top bar), so that no content named like it
    // (a pin) can stand in for it; empty: the document's root.
    std::string container;
};
GARDEN_SETTINGS(ButtonNavigatorSettings, container)

// Gives a screen's "BackButton" the jump back to the main menu. Keeps no state but the button.
class ButtonNavigator : public engine::Component, public ButtonNavigatorSettings
{
public:
    using Settings = ButtonNavigatorSettings;

    // Finds "BackButton" (once) and registers ShowHomeMenu on its clicks while enabled.
    void OnEnable() override;
    void OnDisable() override;

    // Loads the scene "Menu" in single mode.
    void ShowHomeMenu();

private:
    ui::Button* BackButton() const;

    ui::ElementRef _backButton;  // the document's, which may end first
    bool _looked = false;
    engine::EventHandle _click = 0;
};

}  // namespace garden
