#pragma once

#include "platform/engine/component_registry.h"

namespace garden {

// Registers the profile screens' components and their scene operations.
void RegisterProfileComponents(engine::ComponentRegistry& registry);

}  // namespace garden
