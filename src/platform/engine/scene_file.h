#pragma once

#include "platform/engine/component.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/json_file.h"
#include "platform/engine/result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A control of an object's UI bound to an operation: each press runs it.
struct PreparedBinding
{
    std::string control;
    const Operation* operation = nullptr;
    std::string argument;
    // The component it runs on (not for a static operation): object and component of the scene.
    size_t targetObject = 0;
    size_t targetComponent = 0;
};

// One object of a scene file with its components made but not yet awoken.
struct PreparedObject
{
    std::string name;
    std::vector<std::unique_ptr<Component>> components;
    std::vector<std::string> types;  // of each component, as the scene names them
    std::vector<PreparedBinding> bindings;
};

// The UI's side of scene bindings, set on the registry by the UI layer.
class ControlBinder
{
public:
    virtual ~ControlBinder() = default;
    // Why `object` cannot have `control` bound (no UI document, no such button), or nothing.
    virtual std::optional<std::string> Missing(const PreparedObject& object,
                                               const std::string& control) const = 0;
    // Once the object's components are awake: `press` runs on every press of the control; a
    // control that is not `shown` is hidden instead.
    virtual void Connect(GameObject& object, const std::string& control, std::function<void()> press,
                         bool shown) const = 0;
};

// Reads a scene file:
//   {"objects": [{"name": "Map", "document": "ui/map.uxml",
//                 "components": [{"type": "MapDirector", "enabled": true, "settings": {...}}],
//                 "bindings": [{"button": "ExploreButton", "call": "SceneChanger.LoadScene",
//                               "argument": "Map"},
//                              {"button": "SettingsButton", "object": "Settings",
//                               "call": "SettingsManager.ShowSettings"}]}]}
// "document" becomes a first component of the registry's document type. A binding connects a
// named button of the object's document to an operation TYPE.NAME of the component of that type
// on the object named "object" (this one when absent), or to a static operation of the type (no
// "object"), with the text "argument" when the operation takes one. Every component is made and
// every binding resolved before anything is returned, so a bad file (unknown type, bad setting,
// wrong shape, a binding to an unknown button, object, component or operation) is one error
// naming file:line:column and nothing of the scene exists.
Result<std::vector<PreparedObject>> PrepareScene(const JsonFile& file, const ComponentRegistry& registry);

}  // namespace engine
