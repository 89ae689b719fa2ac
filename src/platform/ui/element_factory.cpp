/*
 * Maps a type name to a function that builds the element. The constructor fills in the built-in
 * controls, later registrations go into the same map, and Create looks the name up and runs the
 * stored function, so each call yields a fresh element owned by the caller.
 */
#include "platform/ui/element_factory.h"

#include "platform/ui/button.h"
#include "platform/ui/dropdown_field.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_element.h"
#include "platform/ui/text_field.h"
#include "platform/ui/toggle.h"

namespace ui {

ElementFactory::ElementFactory()
{
    Register<Element>("VisualElement");
    Register<TextElement>("TextElement");
    Register<Label>("Label");
    Register<Button>("Button");
    Register<TextField>("TextField");
    Register<Toggle>("Toggle");
    Register<DropdownField>("DropdownField");
    Register<ScrollView>("ScrollView");
    Register<Image>("Image");
}

ElementFactory& ElementFactory::Global()
{
    static ElementFactory factory;
    return factory;
}

void ElementFactory::Register(std::string typeName, Make make)
{
    // Assigning through operator[] lets a later registration of the same name win, built-in names
    // included.
    _types[std::move(typeName)] = std::move(make);
}

std::unique_ptr<Element> ElementFactory::Create(std::string_view typeName) const
{
    auto it = _types.find(typeName);
    return it == _types.end() ? nullptr : it->second();
}

}  // namespace ui
