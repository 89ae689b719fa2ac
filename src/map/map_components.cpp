#include "map/map_components.h"

#include "map/map_director.h"

namespace garden {

void RegisterMapComponents(engine::ComponentRegistry& registry)
{
    registry.Register<MapDirector>("MapDirector");
}

}  // namespace garden
