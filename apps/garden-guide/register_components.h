#pragma once

#include "platform/engine/component_registry.h"
#include "platform/engine/configuration.h"
#include "platform/engine/result.h"

namespace garden {

// Every component type scenes may name, from each subsystem's registration function.
void RegisterComponents(engine::ComponentRegistry& registry);

// The subsystems' settings of the configuration, checked at start: a bad one is an error naming it.
engine::Result<void> CheckConfiguration(const engine::Configuration& configuration);

}  // namespace garden
