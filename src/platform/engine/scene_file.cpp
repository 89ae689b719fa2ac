#include "platform/engine/scene_file.h"

#include <set>

namespace engine {
namespace {

using Pointer = Json::json_pointer;

// Checks that `value` is an object whose keys are all among `allowed`.
Result<void> CheckObject(const JsonFile& file, const Json& value, const Pointer& at, const char* what,
                         const std::set<std::string>& allowed)
{
    if (!value.is_object()) {
        return file.ErrorAt(at, std::string(what) + " must be an object");
    }
    for (const auto& [key, member] : value.items()) {
        if (!allowed.count(key)) {
            return file.ErrorAt(at / key, "unknown key '" + key + "' in " + what);
        }
    }
    return {};
}

Result<void> CheckString(const JsonFile& file, const Json& object, const Pointer& at, const char* key,
                         bool required)
{
    if (!object.contains(key)) {
        return required ? Result<void>(file.ErrorAt(at, std::string("missing key '") + key + "'"))
                        : Result<void>();
    }
    if (!object.at(key).is_string()) {
        return file.ErrorAt(at / key, std::string("'") + key + "' must be a string");
    }
    return {};
}

Result<std::unique_ptr<Component>> MakeComponent(const JsonFile& file, const ComponentRegistry& registry,
                                                 const std::string& type, const Json& settings,
                                                 const Pointer& typeAt, const Pointer& settingsAt)
{
    if (!registry.Has(type)) {
        return file.ErrorAt(typeAt, "unknown component type '" + type + "'");
    }
    std::vector<SettingsReader::Problem> problems;
    auto component = registry.Create(type, settings, problems);
    if (!component) {
        const auto& first =
            problems.empty() ? SettingsReader::Problem{Pointer(), "bad settings"} : problems.front();
        return file.ErrorAt(settingsAt / first.pointer, type + ": " + first.message);
    }
    return component;
}

Result<void> PrepareComponent(const JsonFile& file, const ComponentRegistry& registry, const Json& entry,
                              const Pointer& at, PreparedObject& object)
{
    if (auto ok = CheckObject(file, entry, at, "component", {"type", "enabled", "settings"}); !ok) {
        return ok;
    }
    if (auto ok = CheckString(file, entry, at, "type", true); !ok) {
        return ok;
    }
    if (entry.contains("enabled") && !entry.at("enabled").is_boolean()) {
        return file.ErrorAt(at / "enabled", "'enabled' must be true or false");
    }
    static const Json kNoSettings = Json::object();
    const Json& settings = entry.contains("settings") ? entry.at("settings") : kNoSettings;
    auto component = MakeComponent(file, registry, entry.at("type").get<std::string>(), settings, at / "type",
                                   at / "settings");
    if (!component) {
        return component.error();
    }
    component.value()->SetEnabled(entry.value("enabled", true));
    object.components.push_back(std::move(component).value());
    return {};
}

Result<PreparedObject> PrepareObject(const JsonFile& file, const ComponentRegistry& registry,
                                     const Json& entry, const Pointer& at)
{
    if (auto ok = CheckObject(file, entry, at, "object", {"name", "document", "components"}); !ok) {
        return ok.error();
    }
    for (auto key : {"name", "document"}) {
        if (auto ok = CheckString(file, entry, at, key, key == std::string("name")); !ok) {
            return ok.error();
        }
    }
    PreparedObject object{entry.at("name").get<std::string>(), {}};
    if (entry.contains("document")) {
        auto document =
            MakeComponent(file, registry, ComponentRegistry::kDocumentType,
                          Json{{"source", entry.at("document")}}, at / "document", at / "document");
        if (!document) {
            Error error = document.error();
            error.where = file.Where(at / "document");
            return error;
        }
        object.components.push_back(std::move(document).value());
    }
    if (!entry.contains("components")) {
        return object;
    }
    const Json& components = entry.at("components");
    if (!components.is_array()) {
        return file.ErrorAt(at / "components", "'components' must be an array");
    }
    for (size_t i = 0; i < components.size(); ++i) {
        if (auto ok = PrepareComponent(file, registry, components[i], at / "components" / i, object); !ok) {
            return ok.error();
        }
    }
    return object;
}

}  // namespace

Result<std::vector<PreparedObject>> PrepareScene(const JsonFile& file, const ComponentRegistry& registry)
{
    const Json& root = file.json();
    if (auto ok = CheckObject(file, root, Pointer(), "scene", {"objects"}); !ok) {
        return ok.error();
    }
    if (!root.contains("objects") || !root.at("objects").is_array()) {
        return file.ErrorAt(root.contains("objects") ? Pointer("/objects") : Pointer(),
                            "a scene needs an array 'objects'");
    }
    std::vector<PreparedObject> objects;
    const Json& list = root.at("objects");
    for (size_t i = 0; i < list.size(); ++i) {
        auto object = PrepareObject(file, registry, list[i], Pointer("/objects") / i);
        if (!object) {
            return object.error();
        }
        objects.push_back(std::move(object).value());
    }
    return objects;
}

}  // namespace engine
