/*
 * Enters the Explorer type in the caller's registry under the string "Explorer".
 */
#include "explorer/explorer_components.h"

#include "explorer/explorer.h"

namespace garden {

void RegisterExplorerComponents(engine::ComponentRegistry& registry)
{
    registry.Register<Explorer>("Explorer");
}

}  // namespace garden
