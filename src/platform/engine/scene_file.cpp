/*
 * Turns a parsed scene file into prepared objects, or into one error that names the place of the
 * first fault found. The work runs in two passes: the first checks each object's shape and makes
 * its components, the second resolves the bindings against the full list of objects. Each helper
 * returns at its first failure and the caller passes that error straight up, so checks made early
 * protect the unchecked reads that follow. JSON pointers are carried down alongside the values so
 * that an error can be placed in the file. Bindings refer to objects and components by index,
 * which ties them to the order in which the vectors were filled.
 */
#include "platform/engine/scene_file.h"

#include <algorithm>
#include <set>

namespace engine {
namespace {

using Pointer = Json::json_pointer;

// Checks that `value` is an object whose keys are all among `allowed`.
Result<void> CheckObject(const JsonFile& file, const Json& value, const Pointer& at, const char* what,
                         const std::set<std::string>& allowed)
{
    // This has to come before the key loop: iterating an array yields its indexes as keys, so [1]
    // would be reported as unknown key '0' and an empty array would pass as a valid object.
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

// Passes when an optional key is absent. A missing required key has no place of its own, so the
// error points at the object that should hold it; a value of the wrong type is reported at the
// value. After success the caller may read a required key as a string without further checks.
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

// Takes two pointers because an unknown type and a bad setting lie at different places in the
// file. Only the first problem the registry reports is passed on, with a general message as the
// fallback when creation fails without naming one.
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
        // The problem's pointer is relative to the settings object, so it is appended to the full
        // path: "/minScale" under "/objects/0/components/1/settings" becomes
        // "/objects/0/components/1/settings/minScale".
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
    // The enabled state is set while the component is still only prepared, before anything wakes
    // it. An absent "enabled" means true.
    component.value()->SetEnabled(entry.value("enabled", true));
    // The two vectors grow together, so types[i] names components[i]. ComponentOfType searches one
    // and its index is used for the other.
    object.components.push_back(std::move(component).value());
    object.types.push_back(entry.at("type").get<std::string>());
    return {};
}

// Fills the document's component first, then the listed ones in file order. With a document, the
// file's components[0] therefore sits at index 1 of the prepared object. Bindings are only checked
// to be an array here.
Result<PreparedObject> PrepareObject(const JsonFile& file, const ComponentRegistry& registry,
                                     const Json& entry, const Pointer& at)
{
    if (auto ok = CheckObject(file, entry, at, "object", {"name", "document", "components", "bindings"});
        !ok) {
        return ok.error();
    }
    for (auto key : {"name", "document"}) {
        if (auto ok = CheckString(file, entry, at, key, key == std::string("name")); !ok) {
            return ok.error();
        }
    }
    PreparedObject object;
    object.name = entry.at("name").get<std::string>();
    if (entry.contains("document")) {
        auto document =
            MakeComponent(file, registry, ComponentRegistry::kDocumentType,
                          Json{{"source", entry.at("document")}}, at / "document", at / "document");
        if (!document) {
            Error error = document.error();
            // The settings passed above are built here, so a problem inside them would point to
            // "document/source", which the file does not contain. The place is reset to the
            // "document" value itself.
            error.where = file.Where(at / "document");
            return error;
        }
        object.components.push_back(std::move(document).value());
        object.types.push_back(ComponentRegistry::kDocumentType);
    }
    // Must stay ahead of the early return below, because PrepareBindings later walks this value
    // without checking its type, even for an object with no components.
    if (entry.contains("bindings") && !entry.at("bindings").is_array()) {
        return file.ErrorAt(at / "bindings", "'bindings' must be an array");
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

// Index of the first component of `type` on `object`.
std::optional<size_t> ComponentOfType(const PreparedObject& object, const std::string& type)
{
    for (size_t i = 0; i < object.types.size(); ++i) {
        if (object.types[i] == type) {
            return i;
        }
    }
    return std::nullopt;
}

// Needs the complete object list; `self` is the index of the object that declares the binding.
Result<PreparedBinding> PrepareBinding(const JsonFile& file, const ComponentRegistry& registry,
                                       const std::vector<PreparedObject>& objects, size_t self,
                                       const Json& entry, const Pointer& at)
{
    if (auto ok = CheckObject(file, entry, at, "binding", {"button", "call", "object", "argument"}); !ok) {
        return ok.error();
    }
    for (auto key : {"button", "call", "object", "argument"}) {
        const bool required = key == std::string("button") || key == std::string("call");
        if (auto ok = CheckString(file, entry, at, key, required); !ok) {
            return ok.error();
        }
    }
    PreparedBinding binding;
    binding.control = entry.at("button").get<std::string>();
    const std::string call = entry.at("call").get<std::string>();
    // Splits at the first dot: "SceneChanger.LoadScene" has it at index 12, giving "SceneChanger"
    // and "LoadScene", while "A.B.C" gives "A" and "B.C". Without a dot the name stays empty and
    // the check below rejects the call.
    const size_t dot = call.find('.');
    const std::string type = call.substr(0, dot);
    const std::string name = dot == std::string::npos ? std::string() : call.substr(dot + 1);
    if (dot == std::string::npos || type.empty() || name.empty()) {
        return file.ErrorAt(at / "call", "'call' must be TYPE.OPERATION, not '" + call + "'");
    }
    if (!registry.Has(type)) {
        return file.ErrorAt(at / "call", "unknown component type '" + type + "'");
    }
    binding.operation = registry.FindOperation(type, name);
    if (!binding.operation) {
        std::string known;
        for (const std::string& operation : registry.OperationsOf(type)) {
            known += (known.empty() ? "" : ", ") + operation;
        }
        return file.ErrorAt(at / "call",
                            type + " has no operation '" + name + "'" +
                                (known.empty() ? " (it offers none)" : " (it offers " + known + ")"));
    }
    // Rejects both mismatches: an argument that is needed but absent, reported at the binding, and
    // one that is given but not taken, reported at the argument.
    if (binding.operation->takesArgument != entry.contains("argument")) {
        return file.ErrorAt(
            entry.contains("argument") ? at / "argument" : at,
            call + (binding.operation->takesArgument ? " needs an 'argument'" : " takes no argument"));
    }
    binding.argument = entry.value("argument", "");
    // A static operation leaves both target indexes at 0, which then does not mean the first
    // object.
    if (binding.operation->isStatic) {
        if (entry.contains("object")) {
            return file.ErrorAt(at / "object",
                                call + " is static: it is bound through its type, on no object");
        }
    } else {
        binding.targetObject = self;
        if (entry.contains("object")) {
            const std::string target = entry.at("object").get<std::string>();
            // When several objects share a name, the first in file order is the target.
            auto found = std::find_if(objects.begin(), objects.end(),
                                      [&](const PreparedObject& object) { return object.name == target; });
            if (found == objects.end()) {
                return file.ErrorAt(at / "object", "no object '" + target + "' in the scene");
            }
            binding.targetObject = size_t(found - objects.begin());
        }
        // The type name must match exactly as the scene spells it, and the first match wins if the
        // object has several.
        auto component = ComponentOfType(objects[binding.targetObject], type);
        if (!component) {
            return file.ErrorAt(entry.contains("object") ? at / "object" : at / "call",
                                "object '" + objects[binding.targetObject].name + "' has no " + type);
        }
        binding.targetComponent = *component;
    }
    const ControlBinder* binder = registry.controlBinder();
    if (!binder) {
        return file.ErrorAt(at / "button", "bindings need a UI");
    }
    // The control is looked up on the declaring object, not on the target: a button of one object
    // may call a component of another.
    if (auto missing = binder->Missing(objects[self], binding.control)) {
        return file.ErrorAt(at / "button", *missing);
    }
    return binding;
}

// Bindings are resolved once every object exists: one may name an object further down.
Result<void> PrepareBindings(const JsonFile& file, const ComponentRegistry& registry,
                             std::vector<PreparedObject>& objects)
{
    // objects[i] was made from list[i], so one index serves both. The shapes were verified in the
    // first pass.
    const Json& list = file.json().at("objects");
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!list[i].contains("bindings")) {
            continue;
        }
        const Json& bindings = list[i].at("bindings");
        for (size_t b = 0; b < bindings.size(); ++b) {
            auto binding = PrepareBinding(file, registry, objects, i, bindings[b],
                                          Pointer("/objects") / i / "bindings" / b);
            if (!binding) {
                return binding.error();
            }
            objects[i].bindings.push_back(std::move(binding).value());
        }
    }
    return {};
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
    // Runs only after the loop has finished, since target indexes refer to the final list. On
    // failure the local vector destroys the components made so far.
    if (auto bound = PrepareBindings(file, registry, objects); !bound) {
        return bound.error();
    }
    return objects;
}

}  // namespace engine
