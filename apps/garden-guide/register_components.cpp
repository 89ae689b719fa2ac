#include "garden-guide/register_components.h"

#include "data/data_manager.h"
#include "map/map_components.h"
#include "media/media_viewer.h"

namespace garden {

// Each subsystem registers its own components: add its call here and its library to the
// subsystem list in apps/garden-guide/CMakeLists.txt. The UI document type comes with the UI.
void RegisterComponents(engine::ComponentRegistry& registry)
{
    RegisterDataComponents(registry);
    RegisterMediaComponents(registry);
    RegisterMapComponents(registry);
}

}  // namespace garden
