// Style sheets: any text is a sheet or one error with its file and line; every property's value
// parser takes the text's first line; a sheet applied to the map screen lays out and picks without
// a crash.
#include "platform/ui/document.h"
#include "platform/ui/panel.h"
#include "platform/ui/style.h"
#include "platform/ui/style_sheet.h"
#include "shell/toggle_button.h"

#include "fuzz/fuzz_support.h"

namespace {

void DeclareEveryProperty(std::string_view value)
{
    ui::StyleValues values;
    for (int i = 0; i < ui::kPropertyCount; ++i) {
        values.Declare(ui::InfoOf(static_cast<ui::Property>(i)).name, value);
    }
    for (const char* shorthand : {"margin", "padding", "border-width", "border-radius"}) {
        values.Declare(shorthand, value);
    }
    ui::ComputedStyle computed;
    values.ApplyTo(computed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietLog();
    static const auto map = [] {
        garden::RegisterShellControls();
        static ui::DocumentLibrary library;
        auto made = library.Template(GARDEN_ASSETS_DIR "/ui/map/map.uxml");
        fuzz::Expect(made.ok(), "the map screen's document reads");
        return made.value();
    }();
    const std::string text = fuzz::Text(data, size);
    DeclareEveryProperty(std::string_view(text).substr(0, text.find('\n')));
    auto sheet = ui::StyleSheet::Parse("fuzz.uss", text);
    if (!sheet) {
        fuzz::Expect(sheet.error().where.rfind("fuzz.uss:", 0) == 0, "a refused sheet names its line");
        return 0;
    }
    ui::Panel panel;
    ui::Element* screen = panel.visualTree().Add(map->Instantiate());
    screen->AddStyleSheet(std::make_shared<const ui::StyleSheet>(std::move(sheet).value()));
    panel.UpdateLayout();
    for (float x = -10; x < ui::Panel::kWidth + 10; x += 137) {
        for (float y = -10; y < ui::Panel::kHeight + 10; y += 211) {
            panel.Pick({x, y});
        }
    }
    return 0;
}
