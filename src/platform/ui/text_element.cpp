/*
 * Holds a text, offers it as drawable content and measures it for layout; a change of text
 * requests a new layout.
 */
#include "platform/ui/text_element.h"

#include "platform/ui/panel.h"

namespace ui {

TextElement::TextElement(std::string text) : _text(std::move(text))
{
    if (!_text.empty()) {
        SetMayHaveContent();
    }
}

// Setting the same text again costs no layout. Emptying it does not take back SetMayHaveContent;
// content() then returns an empty content instead.
void TextElement::SetText(std::string text)
{
    if (text != _text) {
        _text = std::move(text);
        if (!_text.empty()) {
            SetMayHaveContent();
        }
        MarkLayoutDirty();
    }
}

ElementContent TextElement::content() const
{
    if (_text.empty()) {
        return {};
    }
    ElementContent content;
    content.kind = ElementContent::Kind::Text;
    content.text = _text;
    return content;
}

std::optional<std::string> TextElement::SetAttribute(std::string_view name, std::string_view value)
{
    if (name == "text") {
        SetText(std::string(value));
        return std::nullopt;
    }
    return Element::SetAttribute(name, value);
}

std::optional<Vec2> TextElement::MeasureContent(float maxWidth) const
{
    const ComputedStyle& s = computedStyle();
    // Measures while the element is in no panel, and so has no measurer to ask.
    static FixedWidthTextMeasurer fixed;
    TextMeasurer& measurer = panel() ? panel()->textMeasurer() : fixed;
    return measurer.Measure(_text, s.fontSize, s.whiteSpace == WhiteSpace::Normal, maxWidth);
}

}  // namespace ui
