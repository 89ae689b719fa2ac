/*
 * Enters MapDirector and MapInit in the caller's registry, each under its own type name.
 */
#include "map/map_components.h"

#include "map/map_director.h"
#include "map/map_init.h"

namespace garden {

void RegisterMapComponents(engine::ComponentRegistry& registry)
{
    registry.Register<MapDirector>("MapDirector");
    registry.Register<MapInit>("MapInit");
}

}  // namespace garden
