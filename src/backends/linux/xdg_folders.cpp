/*
 * Picks a folder from an environment variable or from under the home folder, without checking that
 * it exists.
 */
#include "backends/linux/xdg_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace backends::linux {
namespace {

std::filesystem::path Home()
{
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; with no passwd entry either, the current folder serves.
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user && user->pw_dir ? user->pw_dir : ".";
    }
    return home;
}

}  // namespace

std::filesystem::path XdgFolder(const char* variable, const char* fallback)
{
    if (const char* xdg = std::getenv(variable); xdg && *xdg == '/') {
        return xdg;
    }
    return Home() / fallback;
}

}  // namespace backends::linux
