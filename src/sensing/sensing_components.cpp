/*
 * Binds each sensing component type to the string under which the component registry knows it.
 */
#include "sensing/sensing_components.h"

#include "sensing/beacon_scanner.h"
#include "sensing/gps.h"
#include "sensing/qr_code_scanner.h"

namespace garden {

void RegisterSensingComponents(engine::ComponentRegistry& registry)
{
    registry.Register<BeaconScanner>("BeaconScanner");
    registry.Register<GPS>("GPS");
    registry.Register<QRCodeScanner>("QRCodeScanner");
}

}  // namespace garden
