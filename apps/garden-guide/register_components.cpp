#include "garden-guide/register_components.h"

#include "account/account_components.h"
#include "account/quillo_config.h"
#include "data/data_manager.h"
#include "explorer/explorer_components.h"
#include "map/map_components.h"
#include "media/media_viewer.h"
#include "platform/devices/audio_source.h"
#include "platform/engine/player.h"
#include "platform/ui/ui_document.h"
#include "profile/profile_components.h"
#include "sensing/sensing_components.h"
#include "shell/shell_components.h"
#include "shell/shell_settings.h"
#include "shell/toggle_button.h"

namespace garden {

// Each subsystem registers its own components (and custom controls, before any document is read):
// add its call here and its library to the subsystem list in apps/garden-guide/CMakeLists.txt.
// The UI document type comes with the UI.
void RegisterComponents(engine::ComponentRegistry& registry)
{
    RegisterShellControls();
    RegisterDataComponents(registry);
    devices::RegisterDeviceComponents(registry);
    RegisterSensingComponents(registry);
    RegisterMediaComponents(registry);
    RegisterMapComponents(registry);
    RegisterExplorerComponents(registry);
    RegisterShellComponents(registry);
    RegisterAccountComponents(registry);
    RegisterProfileComponents(registry);
}

void InstallGuide(engine::Player& player, ui::Panel& panel)
{
    ui::InstallUi(player, panel);
    RegisterComponents(player.registry());
}

// Each subsystem that owns settings of the configuration checks them here; the account service
// also takes its settings once, for the whole run.
engine::Result<void> CheckConfiguration(const engine::Configuration& configuration)
{
    if (auto shell = CheckShellSettings(configuration); !shell) {
        return shell;
    }
    return QuilloConfig::Init(configuration);
}

}  // namespace garden
