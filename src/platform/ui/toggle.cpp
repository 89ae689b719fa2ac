/*
 * Flips a bool on click or submit and mirrors it in a style class, so that style sheets can show
 * the state.
 */
#include "platform/ui/toggle.h"

namespace ui {

Toggle::Toggle(std::string label) : BaseField<bool>(std::move(label))
{
    AddClass(ussClassName);
    SetFocusable(true);
    auto checkmark = std::make_unique<Element>();
    checkmark->AddClass(checkmarkUssClassName);
    inputElement()->Add(std::move(checkmark));
    RegisterCallback<ClickEvent>([this](ClickEvent&) { SetValue(!value()); });
    RegisterCallback<NavigationSubmitEvent>([this](NavigationSubmitEvent&) { SetValue(!value()); });
}

void Toggle::SetValueWithoutNotify(bool value)
{
    BaseField<bool>::SetValueWithoutNotify(value);
    // Set here so that a silent change updates the look too.
    EnableClass(checkedUssClassName, value);
}

}  // namespace ui
