#pragma once

#include "platform/ui/element.h"
#include "platform/ui/style_parser.h"
#include "platform/ui/text_element.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace ui {

// Reads a field's value from a document attribute; one overload per value type.
inline ParseError ParseFieldValue(std::string_view text, std::string& out)
{
    out = std::string(text);
    return std::nullopt;
}
inline ParseError ParseFieldValue(std::string_view text, bool& out)
{
    return ParseBool(text, out);
}
inline ParseError ParseFieldValue(std::string_view text, int& out)
{
    return ParseInt(text, out);
}
inline ParseError ParseFieldValue(std::string_view text, float& out)
{
    return ParseNumber(text, out);
}

// A control holding a value of type T, with a label element (in the tree only while the label
// is not empty) and an input element that shows the value. SetValue notifies listeners with a
// ChangeEvent<T> when the value changes; every value change goes through the overridable
// SetValueWithoutNotify, so a control that shows its value there follows every change.
template <class T>
class BaseField : public Element
{
public:
    static constexpr const char* ussClassName = "base-field";
    static constexpr const char* labelUssClassName = "base-field__label";
    static constexpr const char* inputUssClassName = "base-field__input";

    // Without an input element of its own the field makes a plain one.
    explicit BaseField(std::string label = {}, std::unique_ptr<Element> input = nullptr, T value = T())
        : _value(std::move(value)), _label(std::make_unique<Label>())
    {
        AddClass(ussClassName);
        _labelElement = _label.get();
        _labelElement->AddClass(labelUssClassName);
        if (!input) {
            input = std::make_unique<Element>();
        }
        input->AddClass(inputUssClassName);
        _input = AddHierarchy(std::move(input));
        SetLabel(std::move(label));
    }

    const T& value() const { return _value; }
    // Sets the value; when it differs from the current one, a ChangeEvent<T> from the old to the
    // new value is dispatched from this field.
    void SetValue(T value)
    {
        if (value == _value) {
            return;
        }
        T previous = _value;
        SetValueWithoutNotify(std::move(value));
        if (!(previous == _value)) {
            ChangeEvent<T> event(std::move(previous), _value);
            SendEvent(event);
        }
    }
    // Sets the value and tells nobody.
    virtual void SetValueWithoutNotify(T value) { _value = std::move(value); }

    // Listens for this field's value changes (in the bubble-up phase).
    CallbackHandle RegisterValueChangedCallback(std::function<void(ChangeEvent<T>&)> handler,
                                                const void* owner = nullptr)
    {
        return RegisterCallback<ChangeEvent<T>>(std::move(handler), Listen::BubbleUp, owner);
    }

    const std::string& label() const { return _labelElement->text(); }
    void SetLabel(std::string label)
    {
        const bool show = !label.empty();
        _labelElement->SetText(std::move(label));
        if (show && _label) {
            InsertHierarchy(0, std::move(_label));
        } else if (!show && !_label) {
            _label.reset(static_cast<Label*>(RemoveHierarchy(_labelElement).release()));
        }
    }
    // The label element, also while it is out of the tree (empty label). Valid while the field lives.
    Label* labelElement() const { return _labelElement; }
    // The input element; null once something took it out of the field and dropped it.
    Element* inputElement() const { return _input.get(); }

    // "label" and "value", and those of every element.
    std::optional<std::string> SetAttribute(std::string_view name, std::string_view value) override
    {
        if (name == "label") {
            SetLabel(std::string(value));
            return std::nullopt;
        }
        if (name == "value") {
            T parsed{};
            if (auto error = ParseFieldValue(value, parsed)) {
                return error;
            }
            SetValueWithoutNotify(std::move(parsed));
            return std::nullopt;
        }
        return Element::SetAttribute(name, value);
    }

private:
    T _value;
    std::unique_ptr<Label> _label;  // holds the label element while it is out of the tree
    Label* _labelElement;
    ElementRef _input;
};

}  // namespace ui
