#pragma once

#include "platform/engine/result.h"
#include "platform/ui/element.h"
#include "platform/ui/element_factory.h"
#include "platform/ui/style_sheet.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class DocumentLibrary;

// Deepest nesting of elements a document may have, so that nothing that walks its tree runs out
// of stack.
constexpr int kMaxDocumentDepth = 256;

// The root of an instantiated document: holds the document's top-level elements and its sheets.
class TemplateContainer : public Element
{
public:
    std::string_view typeName() const override { return "TemplateContainer"; }
};

// A UI document read from XML, used as a template: each Instantiate makes a fresh subtree.
//
//   <UXML>
//     <Style src="map.uss"/>                       sheets, relative to the document's folder
//     <VisualElement name="MapScrollView" class="viewport dark" style="flex-grow: 1">
//       <Label name="Title" text="Roses"/>
//       <Button name="CloseButton" text="Close" picking-mode="position"/>
//       <TextField name="EmailTF" value="E-mail" password="false"/>
//       <ToggleButton label="Herbs" value="true"/>  a custom control
//     </VisualElement>
//   </UXML>
//
// Element names are types of the element factory (a prefix such as "ui:" is ignored); the
// attributes are those the type's SetAttribute takes. A <Style> inside an element applies its
// sheet to that element and its descendants; at the top it applies to the whole instance.
// Immutable once loaded; shared by every user of the same file.
class DocumentTemplate
{
public:
    // A malformed document, an unknown element type, an unknown attribute or a bad value, elements
    // nested deeper than kMaxDocumentDepth, and any error of a referenced sheet, is an error naming
    // the file and line; nothing is made.
    static engine::Result<std::shared_ptr<const DocumentTemplate>> Parse(const std::string& path,
                                                                         std::string_view text,
                                                                         DocumentLibrary& library);

    const std::string& path() const { return _path; }
    // A new TemplateContainer holding the document's elements, with its sheets attached.
    std::unique_ptr<Element> Instantiate() const;

private:
    struct Attribute
    {
        std::string name;
        std::string value;
        // A style attribute's declarations, read once with the document, so that every instance
        // takes them without parsing the text again. Empty for other attributes and bad styles.
        std::optional<StyleValues> style;
    };
    struct Node
    {
        std::string type;
        int line = 0;
        std::vector<Attribute> attributes;
        std::vector<std::shared_ptr<const StyleSheet>> sheets;
        std::vector<Node> children;
    };

    // Makes the element of `node` and its subtree; an error names the node's line.
    engine::Result<std::unique_ptr<Element>> Make(const Node& node) const;
    engine::Result<void> MakeChildren(const std::vector<Node>& nodes, Element& parent) const;

    std::string _path;
    const ElementFactory* _factory = nullptr;
    std::vector<std::shared_ptr<const StyleSheet>> _sheets;
    std::vector<Node> _nodes;
};

// Documents and sheets by file path, each read once: a second Template or Sheet of the same
// path hands out the same object. Failures are not kept, so a fixed file reads on the next try.
class DocumentLibrary
{
public:
    explicit DocumentLibrary(const ElementFactory& factory = ElementFactory::Global()) : _factory(factory) {}

    const ElementFactory& factory() const { return _factory; }
    engine::Result<std::shared_ptr<const DocumentTemplate>> Template(const std::string& path);
    engine::Result<std::shared_ptr<const StyleSheet>> Sheet(const std::string& path);
    void Clear();

private:
    const ElementFactory& _factory;
    std::map<std::string, std::shared_ptr<const DocumentTemplate>> _templates;
    std::map<std::string, std::shared_ptr<const StyleSheet>> _sheets;
};

}  // namespace ui
