#pragma once

#include "platform/engine/event.h"
#include "platform/ui/text_element.h"

namespace ui {

// A text that can be pressed: `clicked` is raised on a click and on a navigation submit.
class Button : public TextElement
{
public:
    static constexpr const char* ussClassName = "button";

    explicit Button(std::string text = {});
    std::string_view typeName() const override { return "Button"; }

    // Raised while the click (or submit) is dispatched at the button.
    engine::Event<> clicked;
};

}  // namespace ui
