#pragma once

#include "platform/ui/base_field.h"
#include "platform/ui/element_factory.h"

#include <memory>
#include <string>

namespace garden {

// A boolean field shown as a labelled button that flips its value on a click or a navigation
// submit. The value shows only through the class "toggle-button--checked"; a style sheet draws
// both states. Documents declare it as "ToggleButton" with the attributes of a boolean field
// ("label", "value").
class ToggleButton : public ui::BaseField<bool>
{
public:
    static constexpr const char* ussClassName = "toggle-button";
    static constexpr const char* inputUssClassName = "toggle-button__input";
    static constexpr const char* checkedUssClassName = "toggle-button--checked";
    static constexpr const char* kTypeName = "ToggleButton";

    ToggleButton() : ToggleButton(std::string()) {}
    explicit ToggleButton(std::string label);

    std::string_view typeName() const override { return kTypeName; }

    // Flips the value and notifies listeners of the change.
    void ToggleValue();
    void SetValueWithoutNotify(bool newValue) override;

    // The field's input element, kept out of the tree: nothing but the classes shows the value.
    // Valid while the control lives.
    ui::Element* input() const { return m_Input.get(); }

private:
    static void OnClick(ui::ClickEvent& event);
    static void OnSubmit(ui::NavigationSubmitEvent& event);
    static void OnKeyDown(ui::KeyDownEvent& event);
    // Toggles the control the event is at, and stops the event there.
    static void ToggleAt(ui::EventBase& event);

    std::unique_ptr<ui::Element> m_Input;
};

// Makes "ToggleButton" known to the documents that `factory` serves.
void RegisterShellControls(ui::ElementFactory& factory = ui::ElementFactory::Global());

}  // namespace garden
