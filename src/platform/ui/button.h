#pragma once

#include "platform/engine/event.h"
#include "platform/ui/text_element.h"

#include <memory>

namespace ui {

// A text that can be pressed: `clicked` is raised on a click and on a navigation submit.
class Button : public TextElement
{
public:
    static constexpr const char* ussClassName = "button";

    explicit Button(std::string text = {});
    std::string_view typeName() const override { return "Button"; }

protected:
    std::unique_ptr<Element> CloneKind() const override { return NewOfKind<Button>(text()); }

private:
    // Kept alive by a running raise, so a handler may destroy the button (close its card).
    std::shared_ptr<engine::Event<>> _clicked = std::make_shared<engine::Event<>>();

public:
    // Raised while the click (or submit) is dispatched at the button.
    engine::Event<>& clicked = *_clicked;
};

}  // namespace ui
