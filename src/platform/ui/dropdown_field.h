#pragma once

#include "platform/ui/base_field.h"

#include <vector>

namespace ui {

class ScrollView;

// A choice among texts: the value is the chosen text, the index its place in the choices (-1:
// none, value empty). A click or a navigation submit opens a menu of the choices over the panel,
// styled by the sheets in force at the field; tapping one chooses it (with notification), tapping
// beside the menu closes it.
class DropdownField : public BaseField<std::string>
{
public:
    static constexpr const char* ussClassName = "dropdown-field";
    static constexpr const char* textUssClassName = "dropdown-field__text";
    static constexpr const char* menuUssClassName = "dropdown-menu";
    static constexpr const char* itemUssClassName = "dropdown-menu__item";
    static constexpr const char* selectedItemUssClassName = "dropdown-menu__item--selected";

    explicit DropdownField(std::string label = {}, std::vector<std::string> choices = {}, int index = -1);
    ~DropdownField() override;
    std::string_view typeName() const override { return "DropdownField"; }

    const std::vector<std::string>& choices() const { return _choices; }
    // The value stays; the index follows it into the new list (-1 when it is not there).
    void SetChoices(std::vector<std::string> choices);
    int index() const { return _index; }
    // Chooses choice `index` (-1 or out of range: none), notifying a change of value.
    void SetIndex(int index);
    // A value among the choices sets the index to it; any other value leaves the index at -1.
    void SetValueWithoutNotify(std::string value) override;

    bool isMenuOpen() const { return static_cast<bool>(_menu); }
    void OpenMenu();
    void CloseMenu();

    // "choices" (comma-separated), "index", and those of every field.
    std::optional<std::string> SetAttribute(std::string_view name, std::string_view value) override;

protected:
    void OnDetachingFromPanel() override;

private:
    ElementRef _menu;
    std::vector<std::string> _choices;
    int _index = -1;
};

}  // namespace ui
