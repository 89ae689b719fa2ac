#pragma once

#include "platform/engine/component_registry.h"

namespace garden {

// Registers the sensing components (BeaconScanner, GPS, QRCodeScanner) under their type names.
void RegisterSensingComponents(engine::ComponentRegistry& registry);

}  // namespace garden
