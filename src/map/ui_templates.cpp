/*
 * Loads a UI template and proves it usable on a throwaway instance, so that callers can use the
 * named parts of their own instances without null checks, as MediaViewer::LoadMedia does.
 */
#include "map/ui_templates.h"

#include "platform/engine/log.h"

namespace garden {

std::shared_ptr<const ui::DocumentTemplate> ReadTemplate(engine::Player& player, const std::string& path,
                                                         std::initializer_list<const char*> parts,
                                                         std::string_view owner)
{
    auto* library = player.Find<ui::DocumentLibrary>();
    if (!library) {
        engine::Log::Error("{}: no UI installed to read {}", owner, path);
        return nullptr;
    }
    auto read = library->Template(player.AssetPath(path));
    if (!read.ok()) {
        engine::Log::Error("{}: {}", owner, read.error().ToString());
        return nullptr;
    }
    // Parts can only be looked up in an instance; this one is destroyed on return.
    const std::unique_ptr<ui::Element> probe = read.value()->Instantiate();
    // The first missing part ends the check, so later ones go unreported.
    for (const char* part : parts) {
        if (!probe->Q(part)) {
            engine::Log::Error("{}: the template {} has no element \"{}\"", owner, path, part);
            return nullptr;
        }
    }
    return read.value();
}

}  // namespace garden
