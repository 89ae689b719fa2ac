#pragma once

#include "platform/ui/base_field.h"

namespace ui {

// A one-line text input. When focused it takes typed text (text input events) at its cursor and
// edits with Backspace, Delete, Left, Right, Home and End key downs; each edit changes the value
// with notification. A password field shows one mask character per character of its value.
class TextField : public BaseField<std::string>
{
public:
    static constexpr const char* ussClassName = "text-field";
    static constexpr const char* textInputUssClassName = "text-field__input";

    explicit TextField(std::string label = {});
    std::string_view typeName() const override { return "TextField"; }

    void SetValueWithoutNotify(std::string value) override;

    bool isPasswordField() const { return _password; }
    void SetPasswordField(bool password);
    // UTF-8, one character; "*" by default.
    const std::string& maskChar() const { return _mask; }
    void SetMaskChar(std::string mask);
    // Typing stops at this many characters; -1 for no limit.
    int maxLength() const { return _maxLength; }
    void SetMaxLength(int maxLength) { _maxLength = maxLength; }
    bool isReadOnly() const { return _readOnly; }
    void SetReadOnly(bool readOnly);

    // The cursor, in characters (code points) from the start.
    int cursorIndex() const { return _cursor; }
    void SetCursorIndex(int index);
    // What the field shows: the value, or its mask.
    const std::string& text() const { return _shown; }

    // "password", "mask-character", "max-length", "readonly", "text" (the value), and those of
    // every field.
    std::optional<std::string> SetAttribute(std::string_view name, std::string_view value) override;

private:
    void KeyDown(KeyDownEvent& event);
    void Type(const std::string& text);
    void Edit(const std::string& value, int cursor);
    void ShowText();

    std::string _shown;
    bool _password = false;
    std::string _mask = "*";
    int _maxLength = -1;
    bool _readOnly = false;
    int _cursor = 0;
};

}  // namespace ui
