#pragma once

#include "platform/ui/base_field.h"

namespace ui {

// An on/off field: a click or a navigation submit flips it. While on it has the class
// "toggle--checked"; its input holds the check mark element ("toggle__checkmark").
class Toggle : public BaseField<bool>
{
public:
    static constexpr const char* ussClassName = "toggle";
    static constexpr const char* checkmarkUssClassName = "toggle__checkmark";
    static constexpr const char* checkedUssClassName = "toggle--checked";

    explicit Toggle(std::string label = {});
    std::string_view typeName() const override { return "Toggle"; }

    void SetValueWithoutNotify(bool value) override;
};

}  // namespace ui
