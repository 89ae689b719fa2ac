#pragma once

#include "platform/engine/component_registry.h"

namespace garden {

// Registers the explorer's components (Explorer) under their type names.
void RegisterExplorerComponents(engine::ComponentRegistry& registry);

}  // namespace garden
