#pragma once

#include "platform/ui/element.h"

#include <string>

namespace ui {

// An element that shows a text, sized by it (through the panel's text measurer), with the
// text colour, size, alignment and wrapping of its style.
class TextElement : public Element
{
public:
    TextElement() = default;
    explicit TextElement(std::string text);

    std::string_view typeName() const override { return "TextElement"; }

    // UTF-8; '\n' breaks lines.
    const std::string& text() const { return _text; }
    void SetText(std::string text);
    // The text, when there is any.
    ElementContent content() const override;

    // "text", and those of every element.
    std::optional<std::string> SetAttribute(std::string_view name, std::string_view value) override;

protected:
    std::optional<Vec2> MeasureContent(float maxWidth) const override;
    std::unique_ptr<Element> CloneKind() const override { return NewOfKind<TextElement>(_text); }

private:
    std::string _text;
};

class Label : public TextElement
{
public:
    using TextElement::TextElement;
    std::string_view typeName() const override { return "Label"; }

protected:
    std::unique_ptr<Element> CloneKind() const override { return NewOfKind<Label>(text()); }
};

}  // namespace ui
