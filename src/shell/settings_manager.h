#pragma once

#include "platform/engine/component.h"
#include "platform/ui/element.h"

#include <array>

namespace ui {
class Toggle;
}

namespace garden {

// The settings overlay: three on/off toggles named after their preference keys ("Beacons",
// "Vibration", "SoundEffects") and a "CloseButton". Hidden when enabled; ShowSettings loads the
// toggles from the preference store and shows it; every close hides it and stores what the
// toggles show, flushed at once. There is no cancel.
class SettingsManager : public engine::Component
{
public:
    void OnEnable() override;

    // Loads the toggles, then shows the overlay. Bound to a control of the scene.
    void ShowSettings();
    // Each key in order: the stored integer (1 when absent) sets its toggle on when not 0, with
    // the ordinary change notification.
    void LoadSettings();
    // Each key in order: 1 when its toggle is on, 0 when off; then the store is flushed.
    void SaveSettings();

private:
    void Close();
    ui::Toggle* ToggleOf(size_t index) const;

    ui::ElementRef _root;  // the root of the component's UI document: the overlay
    std::array<ui::ElementRef, 3> _toggles;
    bool _found = false;
};

}  // namespace garden
