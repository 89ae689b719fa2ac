#include "shell/toggle_button.h"

#include "platform/ui/panel.h"

namespace garden {

ToggleButton::ToggleButton(std::string label) : ui::BaseField<bool>(std::move(label))
{
    AddClass(ussClassName);
    SetFocusable(true);
    // The base field's own input element is taken out and kept, so that the finished control holds
    // only its label.
    if (ui::Element* input = Q(std::string_view(), ui::BaseField<bool>::inputUssClassName)) {
        input->AddClass(inputUssClassName);
        m_Input = RemoveHierarchy(input);
    }
    RegisterCallback<ui::ClickEvent>(&ToggleButton::OnClick);
    RegisterCallback<ui::KeyDownEvent>(&ToggleButton::OnKeyDown);
    RegisterCallback<ui::NavigationSubmitEvent>(&ToggleButton::OnSubmit);
}

void ToggleButton::ToggleValue()
{
    SetValue(!value());
}

void ToggleButton::SetValueWithoutNotify(bool newValue)
{
    ui::BaseField<bool>::SetValueWithoutNotify(newValue);
    EnableClass(checkedUssClassName, newValue);
}

void ToggleButton::ToggleAt(ui::EventBase& event)
{
    if (auto* button = dynamic_cast<ToggleButton*>(event.currentTarget())) {
        button->ToggleValue();
        event.StopPropagation();
    }
}

void ToggleButton::OnClick(ui::ClickEvent& event)
{
    ToggleAt(event);
}

void ToggleButton::OnSubmit(ui::NavigationSubmitEvent& event)
{
    ToggleAt(event);
}

void ToggleButton::OnKeyDown(ui::KeyDownEvent& event)
{
    auto* button = dynamic_cast<ToggleButton*>(event.currentTarget());
    // The running app toggles by click and submit only; its panel turns Return into a submit.
    if (!button || (button->panel() && button->panel()->contextType() == ui::PanelContext::Player)) {
        return;
    }
    const ui::KeyCode key = event.keyCode();
    if (key == ui::KeyCode::Return || key == ui::KeyCode::KeypadEnter || key == ui::KeyCode::Space) {
        ToggleAt(event);
    }
}

void RegisterShellControls(ui::ElementFactory& factory)
{
    factory.Register<ToggleButton>(ToggleButton::kTypeName);
}

}  // namespace garden
