#pragma once

#include "platform/engine/component_registry.h"
#include "platform/engine/configuration.h"
#include "platform/engine/result.h"

namespace engine {
class Player;
}
namespace ui {
class Panel;
}

namespace garden {

// Every component type scenes may name, from each subsystem's registration function.
void RegisterComponents(engine::ComponentRegistry& registry);
// The player as the app runs its scenes: the UI shown on `panel`, then every component type.
// The benchmarks and tests that load the app's scenes start their player this way too.
void InstallGuide(engine::Player& player, ui::Panel& panel);

// The subsystems' settings of the configuration, checked at start: a bad one is an error naming it.
engine::Result<void> CheckConfiguration(const engine::Configuration& configuration);

}  // namespace garden
