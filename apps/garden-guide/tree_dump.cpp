/*
 * Turns a UI tree into ordered JSON and writes it to a file. Control runs from WriteTreeDump to
 * DumpTree, which adds the scene name and the panel's sizes, and on to DumpElement, which calls
 * itself for the children. Float values pass through Round on the way, so tiny layout differences
 * between two runs leave the text the same. The tree is taken by const reference, and styles and
 * bounds are dumped as the elements report them at that moment.
 */
#include "garden-guide/tree_dump.h"

#include "platform/ui/base_field.h"
#include "platform/ui/dropdown_field.h"
#include "platform/ui/element.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_element.h"
#include "platform/ui/text_field.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace garden {
namespace {

using Json = nlohmann::ordered_json;

// Hundredths, so that float noise does not change a dump; never "-0".
double Round(float value)
{
    double rounded = std::round(double(value) * 100) / 100;
    // A small negative such as -0.001 rounds to -0.0, which compares equal to 0 and is replaced by
    // plain 0.0; 12.346 becomes 12.35.
    return rounded == 0 ? 0.0 : rounded;
}

Json RectJson(const ui::Rect& rect)
{
    return {{"x", Round(rect.x)},
            {"y", Round(rect.y)},
            {"width", Round(rect.width)},
            {"height", Round(rect.height)}};
}

// What the element shows or holds: a text, a field's value, a picture, a scroll offset.
void AddContent(const ui::Element& element, Json& json)
{
    // The first cast that matches wins, so specific classes are asked before the general BaseField
    // ones. An element that matches none gets no content key at all.
    if (const auto* text = dynamic_cast<const ui::TextElement*>(&element)) {
        json["text"] = text->text();
    } else if (const auto* field = dynamic_cast<const ui::TextField*>(&element)) {
        // A password field gives its displayed text here, so its real value stays out of the dump.
        json["value"] = field->isPasswordField() ? field->text() : field->value();
    } else if (const auto* dropdown = dynamic_cast<const ui::DropdownField*>(&element)) {
        json["value"] = dropdown->value();
        json["index"] = dropdown->index();
    } else if (const auto* textField = dynamic_cast<const ui::BaseField<std::string>*>(&element)) {
        json["value"] = textField->value();
    } else if (const auto* flag = dynamic_cast<const ui::BaseField<bool>*>(&element)) {
        json["value"] = flag->value();
    } else if (const auto* number = dynamic_cast<const ui::BaseField<int>*>(&element)) {
        json["value"] = number->value();
    } else if (const auto* real = dynamic_cast<const ui::BaseField<float>*>(&element)) {
        json["value"] = Round(real->value());
    } else if (const auto* scroll = dynamic_cast<const ui::ScrollView*>(&element)) {
        json["value"] = {{"x", Round(scroll->scrollOffset().x)}, {"y", Round(scroll->scrollOffset().y)}};
    } else if (const auto* image = dynamic_cast<const ui::Image*>(&element)) {
        json["picture"] = image->picture().path;
    }
}

}  // namespace

Json DumpElement(const ui::Element& element)
{
    const ui::ComputedStyle& style = element.computedStyle();
    Json json;
    json["name"] = element.name();
    json["type"] = std::string(element.typeName());
    json["classes"] = element.classes();
    AddContent(element, json);
    json["display"] = style.display == ui::Display::None ? "none" : "flex";
    json["visibility"] = style.visibility == ui::Visibility::Hidden ? "hidden" : "visible";
    json["opacity"] = Round(style.opacity);
    json["layout"] = RectJson(element.layout());
    json["world"] = RectJson(element.worldBound());
    json["translate"] = {
        {"x", Round(style.translate.x)}, {"y", Round(style.translate.y)}, {"z", Round(style.translate.z)}};
    json["scale"] = Round(style.scale);
    json["rotate"] = Round(style.rotate);
    // Starting from an explicit array makes a leaf dump "children" as [] and not as null.
    Json children = Json::array();
    for (const ui::Element* child : element.HierarchyChildren()) {
        // Depth first: a child's whole subtree is complete before its next sibling starts, and
        // siblings keep the order of HierarchyChildren.
        children.push_back(DumpElement(*child));
    }
    json["children"] = std::move(children);
    return json;
}

Json DumpTree(const ui::Panel& panel, const std::string& scene)
{
    Json json;
    json["scene"] = scene;
    json["panel"] = {{"width", Round(panel.size().x)},
                     {"height", Round(panel.size().y)},
                     {"screenWidth", Round(panel.screenSize().x)},
                     {"screenHeight", Round(panel.screenSize().y)},
                     {"scale", Round(panel.scaleFactor())}};
    json["root"] = DumpElement(panel.visualTree());
    return json;
}

engine::Result<void> WriteTreeDump(const ui::Panel& panel, const std::string& scene, const std::string& file)
{
    // A failure to make the folder is not reported here; the stream then fails to open, and the
    // check at the end returns the error.
    std::error_code ignored;
    if (auto folder = std::filesystem::path(file).parent_path(); !folder.empty()) {
        std::filesystem::create_directories(folder, ignored);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << DumpTree(panel, scene).dump(2) << '\n';
    // Closing before the check flushes the buffer, so a write that fails only at that point, as on
    // a full disk, is still reported.
    out.close();
    if (!out) {
        return engine::Error{"cannot write the tree dump", file};
    }
    return {};
}

}  // namespace garden
