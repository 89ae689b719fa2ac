/*
 * Makes the button focusable and gives clicks and submits one handler, whose own reference
 * outlives a button destroyed by a listener.
 */
#include "platform/ui/button.h"

namespace ui {

Button::Button(std::string text) : TextElement(std::move(text))
{
    AddClass(ussClassName);
    SetFocusable(true);
    auto raise = [this](EventBase&) {
        std::shared_ptr<engine::Event<>> keep = _clicked;
        keep->Raise();
    };
    RegisterCallback<ClickEvent>(raise);
    RegisterCallback<NavigationSubmitEvent>(raise);
}

}  // namespace ui
