#pragma once

#include "platform/ui/element.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

// Makes elements by type name for documents: the built-in controls ("VisualElement", "Label",
// "Button", "TextField", "Toggle", "DropdownField", "ScrollView", "Image", "TextElement") and
// custom controls registered by the app. A control's document attributes are those its
// SetAttribute takes. Main thread only.
class ElementFactory
{
public:
    using Make = std::function<std::unique_ptr<Element>()>;

    // Holds the built-in controls.
    ElementFactory();

    // The factory documents use unless told otherwise; the app registers its controls here.
    static ElementFactory& Global();

    // Registers (or replaces) `typeName`.
    void Register(std::string typeName, Make make);
    template <class T>
    void Register(std::string typeName)
    {
        Register(std::move(typeName), [] { return std::make_unique<T>(); });
    }

    bool Has(std::string_view typeName) const { return _types.find(typeName) != _types.end(); }
    // A new element, or null for an unknown type.
    std::unique_ptr<Element> Create(std::string_view typeName) const;

private:
    std::map<std::string, Make, std::less<>> _types;
};

}  // namespace ui
