// Scene files with the app's registry: any text makes the scene's objects and components or is one
// positioned error, never a crash.
#include "garden-guide/register_components.h"
#include "platform/engine/player.h"
#include "platform/engine/scene_file.h"
#include "platform/ui/panel.h"

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietLog();
    struct App
    {
        App() { garden::InstallGuide(player, panel); }
        engine::Player player{engine::PlayerOptions{GARDEN_ASSETS_DIR}};
        ui::Panel panel;
    };
    static App app;
    auto file = engine::JsonFile::Parse("scenes/fuzz.json", fuzz::Text(data, size));
    if (!file) {
        return 0;
    }
    auto scene = engine::PrepareScene(file.value(), app.player.registry());
    if (!scene) {
        fuzz::Expect(scene.error().where.rfind("scenes/fuzz.json:", 0) == 0,
                     "a refused scene names its place");
    }
    return 0;
}
