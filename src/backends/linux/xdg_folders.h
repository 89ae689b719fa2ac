#pragma once

#include <filesystem>

namespace backends::linux {

// The desktop's folder named by `variable` (XDG_CONFIG_HOME, XDG_DATA_HOME), else $HOME/`fallback`;
// a relative value is ignored, as the desktop's rule says. Without HOME, the user's home folder.
std::filesystem::path XdgFolder(const char* variable, const char* fallback);

}  // namespace backends::linux
