#pragma once

#include "platform/engine/player.h"
#include "platform/ui/document.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace garden {

// Reads the UI template at `path` (under the player's assets) through the player's document
// library and checks that an instance holds every element of `parts`. Null after an error line
// that names `owner`, when there is no UI, the file is bad or a part is missing.
std::shared_ptr<const ui::DocumentTemplate> ReadTemplate(engine::Player& player, const std::string& path,
                                                         std::initializer_list<const char*> parts,
                                                         std::string_view owner);

}  // namespace garden
