#pragma once

#include "platform/engine/result.h"

#include <nlohmann/json.hpp>

#include <string>

namespace ui {
class Element;
class Panel;
}  // namespace ui

namespace garden {

// The UI tree as JSON, in a stable form that tests and demos compare (see "Scripts" in
// README.md). Keys keep their order; numbers are rounded to hundredths of a pixel. A password
// field's value is dumped as its mask.
nlohmann::ordered_json DumpElement(const ui::Element& element);
nlohmann::ordered_json DumpTree(const ui::Panel& panel, const std::string& scene);

// Writes DumpTree to `file` (its folder is made when missing).
engine::Result<void> WriteTreeDump(const ui::Panel& panel, const std::string& scene, const std::string& file);

}  // namespace garden
