/*
 * Edits one line of text at a cursor counted in code points. Key and text events go through Edit,
 * which sets the value and then the cursor; ShowText derives the shown string, plain or masked,
 * and hands it to the inner text element. That element asks the field for focus and cursor
 * whenever its content is read, so the caret is not stored twice. The utf8 helpers turn code
 * points into byte offsets before a string is cut.
 */
#include "platform/ui/text_field.h"

#include "platform/ui/utf8.h"

#include <algorithm>

namespace ui {
namespace {

// The text without control characters (line breaks, tabs): the field holds one line.
std::string Printable(std::string_view text)
{
    std::string kept;
    for (char c : text) {
        // Bytes of multi-byte characters are 0x80 or more and stay; without the cast a signed char
        // would make them negative and drop them.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            kept += c;
        }
    }
    return kept;
}

// What a field shows: its text, with the caret while the field is focused and editable.
class FieldText : public TextElement
{
public:
    // The field is still being constructed when it passes itself here, so the reference may be
    // stored but not used yet.
    explicit FieldText(const TextField& field) : _field(field) { SetMayHaveContent(); }  // the caret

    ElementContent content() const override
    {
        ElementContent content = TextElement::content();
        if (parent() == &_field && _field.IsFocused() && !_field.isReadOnly()) {
            // Kind and text are set again because the base returns an empty content for an empty
            // text, and an empty field needs its caret too.
            content.kind = ElementContent::Kind::Text;
            content.text = text();
            content.caret = _field.cursorIndex();
        }
        return content;
    }

private:
    const TextField& _field;
};

}  // namespace

TextField::TextField(std::string label)
    : BaseField<std::string>(std::move(label), std::make_unique<FieldText>(*this))
{
    AddClass(ussClassName);
    SetFocusable(true);
    Element* display = inputElement();
    display->AddClass(textInputUssClassName);
    display->style().SetWhiteSpace(WhiteSpace::NoWrap);
    display->style().SetOverflow(Overflow::Hidden);
    // KeyDown decides for itself whether to stop the event, whereas typed text stops here even if
    // the field is read-only.
    RegisterCallback<KeyDownEvent>([this](KeyDownEvent& event) { KeyDown(event); });
    RegisterCallback<TextInputEvent>([this](TextInputEvent& event) {
        Type(event.text());
        event.StopPropagation();
    });
    // Focus puts the cursor behind the last character.
    RegisterCallback<FocusInEvent>([this](FocusInEvent&) { SetCursorIndex(utf8::CodePoints(value())); });
}

void TextField::SetValueWithoutNotify(std::string value)
{
    BaseField<std::string>::SetValueWithoutNotify(std::move(value));
    // A shorter value may leave the cursor past its end, where it would give a wrong place to
    // insert.
    _cursor = std::min(_cursor, utf8::CodePoints(this->value()));
    ShowText();
}

void TextField::SetPasswordField(bool password)
{
    _password = password;
    ShowText();
}

void TextField::SetMaskChar(std::string mask)
{
    _mask = mask.empty() ? "*" : std::move(mask);
    ShowText();
}

void TextField::SetCursorIndex(int index)
{
    const int cursor = std::clamp(index, 0, utf8::CodePoints(value()));
    if (cursor != _cursor) {
        _cursor = cursor;
        MarkChanged();  // the caret moves
    }
}

void TextField::SetReadOnly(bool readOnly)
{
    if (readOnly != _readOnly) {
        _readOnly = readOnly;
        MarkChanged();  // a read-only field shows no caret
    }
}

void TextField::ShowText()
{
    if (_password) {
        _shown.clear();
        // Counts code points, not bytes, so that the cursor index fits the masked text as well:
        // "añb" shows three masks though it has four bytes.
        for (int i = utf8::CodePoints(value()); i > 0; --i) {
            _shown += _mask;
        }
    } else {
        _shown = value();
    }
    // The cast relies on the constructor having passed a FieldText as the input element.
    if (auto* display = static_cast<TextElement*>(inputElement())) {
        display->SetText(_shown);
    }
}

void TextField::Edit(const std::string& value, int cursor)
{
    // The value goes first because SetCursorIndex clamps to its length: after typing "c" behind
    // "ab", cursor 3 would be cut to 2 against the old value.
    SetValue(value);
    SetCursorIndex(cursor);
}

void TextField::Type(const std::string& typed)
{
    std::string text = Printable(typed);
    if (_readOnly || text.empty()) {
        return;
    }
    const int length = utf8::CodePoints(value());
    int count = utf8::CodePoints(text);
    // Cuts the typed text to the room left: with a limit of 5 and 4 characters present, "abc"
    // becomes "a". A value already over the limit gives a negative room, raised to 0, and nothing
    // is typed. A negative limit turns the check off.
    if (_maxLength >= 0 && length + count > _maxLength) {
        count = std::max(0, _maxLength - length);
        text.resize(utf8::BytesOf(text, count));
    }
    if (count == 0) {
        return;
    }
    std::string next = value();
    next.insert(utf8::BytesOf(next, _cursor), text);
    Edit(next, _cursor + count);
}

void TextField::KeyDown(KeyDownEvent& event)
{
    const std::string& current = value();
    const int length = utf8::CodePoints(current);
    bool handled = true;
    switch (event.keyCode()) {
        case KeyCode::LeftArrow:
            SetCursorIndex(_cursor - 1);
            break;
        case KeyCode::RightArrow:
            SetCursorIndex(_cursor + 1);
            break;
        case KeyCode::Home:
            SetCursorIndex(0);
            break;
        case KeyCode::End:
            SetCursorIndex(length);
            break;
        case KeyCode::Backspace:
        case KeyCode::Delete: {
            // The character to remove: the one before the cursor for Backspace, the one after it
            // for Delete. In "héllo" with the cursor at 2, Backspace takes character 1, which is
            // bytes 1 and 2, and leaves the cursor at 1.
            const int from = event.keyCode() == KeyCode::Backspace ? _cursor - 1 : _cursor;
            // Backspace at the start gives -1 and Delete at the end gives the length; neither
            // edits, but the key still counts as handled.
            if (_readOnly || from < 0 || from >= length) {
                break;
            }
            std::string next = current;
            const size_t begin = utf8::BytesOf(next, from);
            next.erase(begin, utf8::BytesOf(next, from + 1) - begin);
            Edit(next, from);
            break;
        }
        default:
            handled = false;
            break;
    }
    if (handled) {
        event.StopPropagation();
    }
}

std::optional<std::string> TextField::SetAttribute(std::string_view name, std::string_view value)
{
    if (name == "password") {
        bool password = false;
        // Parsed into a local so that an error leaves the field as it was.
        if (auto error = ParseBool(value, password)) {
            return error;
        }
        SetPasswordField(password);
    } else if (name == "mask-character") {
        // Stricter than SetMaskChar, which turns an empty mask into "*".
        if (utf8::CodePoints(value) != 1) {
            return std::string("mask-character is one character");
        }
        SetMaskChar(std::string(value));
    } else if (name == "max-length") {
        return ParseInt(value, _maxLength);
    } else if (name == "readonly") {
        return ParseBool(value, _readOnly);
    } else if (name == "text") {
        return BaseField<std::string>::SetAttribute("value", value);
    } else {
        return BaseField<std::string>::SetAttribute(name, value);
    }
    return std::nullopt;
}

}  // namespace ui
