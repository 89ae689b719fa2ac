#include "platform/ui/button.h"

namespace ui {

Button::Button(std::string text) : TextElement(std::move(text))
{
    AddClass(ussClassName);
    SetFocusable(true);
    RegisterCallback<ClickEvent>([this](ClickEvent&) { clicked.Raise(); });
    RegisterCallback<NavigationSubmitEvent>([this](NavigationSubmitEvent&) { clicked.Raise(); });
}

}  // namespace ui
