/*
 * Turns UXML text into templates and templates into element trees. DocumentLibrary looks a file up
 * by normalized path, and on a miss reads it and hands the text to DocumentTemplate::Parse, which
 * records nodes and asks the same library for each referenced sheet. Parse then builds the whole
 * tree once as a check before the template is handed out. Instantiate repeats that build through
 * MakeChildren and Make, which call each other down the tree. A template keeps a plain pointer to
 * the library's factory, so the factory must outlive it.
 */
#include "platform/ui/document.h"

#include "platform/engine/json_file.h"
#include "platform/engine/log.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ui {
namespace {

using engine::Error;

// "ui:Button" names the type "Button".
std::string_view LocalName(std::string_view name)
{
    // Searches from the end, so only what follows the last colon counts: "a:b:Label" gives
    // "Label".
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Works on the text of the path alone: "ui/pages/../map.uss" becomes "ui/map.uss", but links are
// not resolved, and a relative and an absolute path to one file stay different keys.
std::string Normal(const std::string& path)
{
    return std::filesystem::path(path).lexically_normal().string();
}

engine::Result<std::string> ReadText(const std::string& path, const char* what)
{
    // Binary mode keeps the bytes as they are on disk, with no line-end translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Error{std::string("cannot read ") + what, path};
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

engine::Result<std::shared_ptr<const DocumentTemplate>> DocumentTemplate::Parse(const std::string& path,
                                                                                std::string_view text,
                                                                                DocumentLibrary& library)
{
    const engine::LineIndex lines(text);
    // pugixml gives offset -1 when it has no position; without the clamp, the cast would turn that
    // into a huge index.
    auto lineOf = [&](ptrdiff_t offset) {
        return lines.At(static_cast<size_t>(std::max<ptrdiff_t>(offset, 0))).line;
    };
    auto where = [&](ptrdiff_t offset) { return path + ":" + std::to_string(lineOf(offset)); };
    pugi::xml_document xml;
    // The encoding is stated, so pugixml does not guess it from the first bytes.
    const pugi::xml_parse_result parsed =
        xml.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        return Error{std::string("malformed document: ") + parsed.description(), where(parsed.offset)};
    }
    const pugi::xml_node root = xml.document_element();
    if (LocalName(root.name()) != "UXML") {
        return Error{"the document's root must be <UXML>, not <" + std::string(root.name()) + ">",
                     where(root.offset_debug())};
    }
    auto made = std::make_shared<DocumentTemplate>();
    made->_path = path;
    // Borrowed, not owned: Make uses this factory at every Instantiate.
    made->_factory = &library.factory();
    const std::string folder = std::filesystem::path(path).parent_path().string();

    // Reads the children of an XML element, `depth` levels below the root, into nodes and sheets.
    std::function<engine::Result<void>(const pugi::xml_node&, int, std::vector<Node>&,
                                       std::vector<std::shared_ptr<const StyleSheet>>&)>
        read = [&](const pugi::xml_node& xmlNode, int depth, std::vector<Node>& nodes,
                   std::vector<std::shared_ptr<const StyleSheet>>& sheets) -> engine::Result<void> {
        // Depth is 0 for the root's own children. Sheets found here go to the enclosing element,
        // or to the template itself at the top.
        for (const pugi::xml_node& child : xmlNode.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                if (!IsBlank(child.value())) {
                    return Error{"text belongs in a 'text' attribute", where(child.offset_debug())};
                }
                continue;
            }
            // Node kinds other than elements and text, such as comments, are passed over.
            if (child.type() != pugi::node_element) {
                continue;
            }
            const std::string type(LocalName(child.name()));
            const int line = lineOf(child.offset_debug());
            if (type == "Style") {
                const pugi::xml_attribute src = child.attribute("src");
                // Requiring src and refusing a second attribute means src is the only one; any
                // child node is refused too.
                if (!src || child.first_attribute().next_attribute() || child.first_child()) {
                    return Error{"<Style> takes one attribute, src", where(child.offset_debug())};
                }
                // With the document in "ui", src "map.uss" gives "ui/map.uss". An absolute src
                // replaces the folder altogether.
                auto sheet = library.Sheet((std::filesystem::path(folder) / src.value()).string());
                if (!sheet) {
                    return sheet.error();
                }
                sheets.push_back(sheet.value());
                continue;
            }
            if (!library.factory().Has(type)) {
                return Error{"unknown element type '" + type + "'", where(child.offset_debug())};
            }
            // Depths 0 to 255 pass, which is 256 levels. Checking before the recursive call bounds
            // this reader's stack as well as that of Make later. A <Style> is handled above and
            // does not count as a level.
            if (depth == kMaxDocumentDepth) {
                return Error{"elements nested deeper than " + std::to_string(kMaxDocumentDepth) + " levels",
                             where(child.offset_debug())};
            }
            Node node{type, line, {}, {}, {}};
            for (const pugi::xml_attribute& attribute : child.attributes()) {
                // Inside this loop `made` is the attribute just added, not the template of the
                // same name outside.
                Attribute& made =
                    node.attributes.emplace_back(Attribute{attribute.name(), attribute.value(), {}});
                // DeclareBlock returns an error when it fails. The style then stays empty, and
                // Make passes the text to SetAttribute like any other attribute.
                if (StyleValues values; made.name == "style" && !values.DeclareBlock(made.value)) {
                    made.style = values;
                }
            }
            // The subtree is read into the node before the node is moved into the list, so an
            // error leaves no partial node there.
            if (auto ok = read(child, depth + 1, node.children, node.sheets); !ok) {
                return ok;
            }
            nodes.push_back(std::move(node));
        }
        return {};
    };
    if (auto ok = read(root, 0, made->_nodes, made->_sheets); !ok) {
        return ok.error();
    }
    // Made once now, so that every attribute is checked before anybody uses the template.
    TemplateContainer trial;
    // The trial elements are dropped with `trial` on return; only the nodes and sheets are kept.
    if (auto ok = made->MakeChildren(made->_nodes, trial); !ok) {
        return ok.error();
    }
    return std::shared_ptr<const DocumentTemplate>(std::move(made));
}

// Attributes come first, then sheets, then children, and the caller adds the finished element to
// its parent. On an error the partly built element is destroyed with its unique_ptr.
engine::Result<std::unique_ptr<Element>> DocumentTemplate::Make(const Node& node) const
{
    std::unique_ptr<Element> element = _factory->Create(node.type);
    const auto where = [&] { return _path + ":" + std::to_string(node.line); };
    if (!element) {
        return Error{"unknown element type '" + node.type + "'", where()};
    }
    for (const Attribute& attribute : node.attributes) {
        if (attribute.style) {
            // What Element's SetAttribute does with the same text; no control reads "style".
            element->style().Assign(*attribute.style);
        } else if (auto error = element->SetAttribute(attribute.name, attribute.value)) {
            return Error{*error, where()};
        }
    }
    for (const auto& sheet : node.sheets) {
        element->AddStyleSheet(sheet);
    }
    if (auto ok = MakeChildren(node.children, *element); !ok) {
        return ok.error();
    }
    return element;
}

// Stops at the first node that fails; siblings added before it stay in `parent`.
engine::Result<void> DocumentTemplate::MakeChildren(const std::vector<Node>& nodes, Element& parent) const
{
    for (const Node& node : nodes) {
        auto child = Make(node);
        if (!child) {
            return child.error();
        }
        parent.Add(std::move(child).value());
    }
    return {};
}

std::unique_ptr<Element> DocumentTemplate::Instantiate() const
{
    auto container = std::make_unique<TemplateContainer>();
    for (const auto& sheet : _sheets) {
        container->AddStyleSheet(sheet);
    }
    // Every node was made once when the template was read, so this cannot fail but for a
    // control whose attributes changed meaning since.
    if (auto ok = MakeChildren(_nodes, *container); !ok) {
        engine::Log::Error("UI document {}: {}", _path, ok.error().ToString());
    }
    // The result is never null. After a logged failure it still holds the top-level elements made
    // before the failing one.
    return container;
}

engine::Result<std::shared_ptr<const DocumentTemplate>> DocumentLibrary::Template(const std::string& path)
{
    const std::string key = Normal(path);
    if (auto it = _templates.find(key); it != _templates.end()) {
        return it->second;
    }
    auto text = ReadText(key, "UI document");
    if (!text) {
        return text.error();
    }
    // The normalized path goes into the template, so error texts and relative sheet paths start
    // from it. Parse calls back into Sheet on this library, so sheets read before a failure stay
    // cached although the document does not.
    auto made = DocumentTemplate::Parse(key, text.value(), *this);
    if (made) {
        _templates.emplace(key, made.value());
    }
    return made;
}

// Documents in different folders that refer to one file share a single sheet, since the joined
// path is normalized before the lookup.
engine::Result<std::shared_ptr<const StyleSheet>> DocumentLibrary::Sheet(const std::string& path)
{
    const std::string key = Normal(path);
    if (auto it = _sheets.find(key); it != _sheets.end()) {
        return it->second;
    }
    auto sheet = StyleSheet::Read(key);
    if (!sheet) {
        return sheet.error();
    }
    auto shared = std::make_shared<const StyleSheet>(std::move(sheet).value());
    _sheets.emplace(key, shared);
    return std::shared_ptr<const StyleSheet>(shared);
}

// Drops only the library's references. Templates and sheets already handed out live on with their
// holders, and a template keeps its own sheets; the next request for a path reads the file again.
void DocumentLibrary::Clear()
{
    _templates.clear();
    _sheets.clear();
}

}  // namespace ui
