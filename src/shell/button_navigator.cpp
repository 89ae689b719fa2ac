#include "shell/button_navigator.h"

#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_document.h"
#include "shell/scene_changer.h"

namespace garden {

ui::Button* ButtonNavigator::BackButton() const
{
    return static_cast<ui::Button*>(_backButton.get());
}

void ButtonNavigator::OnEnable()
{
    // Found once, before the screen has content that could be named like it.
    if (!_looked) {
        _looked = true;
        ui::Element* root = ui::DocumentRoot(*this, "ButtonNavigator");
        ui::Element* under =
            root && !container.empty() ? ui::FindOnScreen(*root, container, "ButtonNavigator") : root;
        _backButton = under ? ui::FindOnScreen<ui::Button>(*under, "BackButton", "ButtonNavigator") : nullptr;
        // The back gesture (Escape) on the screen, when nothing of it above has closed, goes back
        // to the menu as the button does.
        auto* panel = player().Find<ui::Panel>();
        if (root && panel) {
            panel->SetBackAction(*root, [this, life = lifetime().Watch()] {
                if (life.expired() || !IsActive()) {
                    return false;
                }
                ShowHomeMenu();
                return true;
            });
        }
    }
    if (ui::Button* button = BackButton(); button && !_click) {
        _click = button->clicked.Add([this] { ShowHomeMenu(); }, this);
    }
}

void ButtonNavigator::OnDisable()
{
    if (ui::Button* button = BackButton(); button && _click) {
        button->clicked.Remove(_click);
    }
    _click = 0;
}

void ButtonNavigator::ShowHomeMenu()
{
    SceneChanger::LoadScene(player(), "Menu");
}

}  // namespace garden
