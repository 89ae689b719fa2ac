#pragma once

#include "platform/engine/component_registry.h"

namespace garden {

// Registers the account service's components for scenes.
void RegisterAccountComponents(engine::ComponentRegistry& registry);

}  // namespace garden
