#pragma once

#include "platform/engine/component.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/json_file.h"
#include "platform/engine/result.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// One object of a scene file with its components made but not yet awoken.
struct PreparedObject
{
    std::string name;
    std::vector<std::unique_ptr<Component>> components;
};

// Reads a scene file:
//   {"objects": [{"name": "Map", "document": "ui/map.uxml",
//                 "components": [{"type": "MapDirector", "enabled": true, "settings": {...}}]}]}
// "document" becomes a first component of the registry's document type. Every component is made
// before anything is returned, so a bad file (unknown type, bad setting, wrong shape) is one error
// naming file:line:column and nothing of the scene exists.
Result<std::vector<PreparedObject>> PrepareScene(const JsonFile& file, const ComponentRegistry& registry);

}  // namespace engine
