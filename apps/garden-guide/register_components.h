#pragma once

#include "platform/engine/component_registry.h"

namespace garden {

// Every component type scenes may name, from each subsystem's registration function.
void RegisterComponents(engine::ComponentRegistry& registry);

}  // namespace garden
