#pragma once

#include "platform/engine/component_registry.h"

namespace garden {

// Registers the map screen's components with a player's registry.
void RegisterMapComponents(engine::ComponentRegistry& registry);

}  // namespace garden
