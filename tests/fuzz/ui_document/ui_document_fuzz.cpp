// UI documents: any text is a template or one error with its file and line; a template
// instantiates, lays out and picks without a crash.
#include "platform/ui/document.h"
#include "platform/ui/panel.h"
#include "shell/toggle_button.h"

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietLog();
    static const bool registered = (garden::RegisterShellControls(), true);
    (void)registered;
    // Beside the map's own documents, so that <Style src="map.uss"/> finds the real sheets.
    static const std::string path = GARDEN_ASSETS_DIR "/ui/map/fuzz.uxml";
    static ui::DocumentLibrary library;
    auto made = ui::DocumentTemplate::Parse(path, fuzz::Text(data, size), library);
    if (!made) {
        fuzz::Expect(!made.error().where.empty(), "a refused document names its place");
        return 0;
    }
    ui::Panel panel;
    panel.visualTree().Add(made.value()->Instantiate());
    panel.UpdateLayout();
    for (float x = -10; x < ui::Panel::kWidth + 10; x += 137) {
        for (float y = -10; y < ui::Panel::kHeight + 10; y += 211) {
            panel.Pick({x, y});
        }
    }
    return 0;
}
