/*
 * Connects an overlay's toggles to integers in the preference store. OnEnable hides the overlay
 * and finds its elements; ShowSettings fills the toggles before showing them, and Close, reached
 * from the button or the back gesture, hides the overlay and writes them back. _toggles and
 * kSwitchPreferences are parallel: one index picks both a toggle and its key, so their order and
 * length must match.
 */
#include "shell/settings_manager.h"

#include "platform/devices/preference_store.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_document.h"
#include "shell/preference_keys.h"

namespace garden {
namespace {

constexpr const char* kOwner = "SettingsManager";

devices::PreferenceStore* Store(engine::Player& player)
{
    auto* store = player.Find<devices::PreferenceStore>();
    if (!store) {
        engine::Log::Error("SettingsManager: no preference store");
    }
    return store;
}

}  // namespace

void SettingsManager::OnEnable()
{
    ui::Element* root = ui::DocumentRoot(*this, kOwner);
    _root = root;
    // Returning before _found is set lets a later enabling try the lookup again.
    if (!root) {
        return;
    }
    root->style().SetDisplay(ui::Display::None);
    // The elements and the close handler once: a second enabling must not save twice a close.
    if (_found) {
        return;
    }
    _found = true;
    for (size_t i = 0; i < _toggles.size(); ++i) {
        _toggles[i] = ui::FindOnScreen<ui::Toggle>(*root, kSwitchPreferences[i], kOwner);
    }
    if (auto* close = ui::FindOnScreen<ui::Button>(*root, "CloseButton", kOwner)) {
        close->clicked.Add([this] { Close(); }, this);
    }
    // The back gesture (Escape) closes the overlay as its close button does, while it shows.
    if (auto* panel = player().Find<ui::Panel>()) {
        panel->SetBackAction(*root, [this, life = lifetime().Watch()] {
            // The lifetime watch is tested before the component is touched, in case the panel runs
            // this action after the component has ended.
            if (life.expired()) {
                return false;
            }
            Close();
            return true;
        });
    }
}

ui::Toggle* SettingsManager::ToggleOf(size_t index) const
{
    return static_cast<ui::Toggle*>(_toggles[index].get());
}

void SettingsManager::ShowSettings()
{
    LoadSettings();
    if (ui::Element* root = _root.get()) {
        root->style().SetDisplay(ui::Display::Flex);
    }
}

void SettingsManager::LoadSettings()
{
    devices::PreferenceStore* store = Store(player());
    if (!store) {
        return;
    }
    for (size_t i = 0; i < _toggles.size(); ++i) {
        if (ui::Toggle* toggle = ToggleOf(i)) {
            // An absent key reads as 1 and shows as on; a stored 2 also shows as on, and saving
            // with that toggle untouched writes 1.
            toggle->SetValue(store->GetInt(kSwitchPreferences[i], 1) != 0);
        }
    }
}

void SettingsManager::SaveSettings()
{
    devices::PreferenceStore* store = Store(player());
    if (!store) {
        return;
    }
    for (size_t i = 0; i < _toggles.size(); ++i) {
        // A toggle that was not found on the screen is skipped, which leaves its stored value as
        // it was.
        if (ui::Toggle* toggle = ToggleOf(i)) {
            store->SetInt(kSwitchPreferences[i], toggle->value() ? 1 : 0);
        }
    }
    store->Flush();
}

void SettingsManager::Close()
{
    if (ui::Element* root = _root.get()) {
        root->style().SetDisplay(ui::Display::None);
    }
    SaveSettings();
}

}  // namespace garden
