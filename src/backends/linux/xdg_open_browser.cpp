/*
 * Opens addresses by spawning a helper program and keeps each started child in _launches until
 * waitpid has collected it. Open returns once the child is started; Deliver polls for finished
 * children without blocking, and the destructor waits for the rest. The log and the action record
 * get the address through WithoutToken, while the child gets it whole.
 */
#include "backends/linux/xdg_open_browser.h"

#include "platform/devices/in_app_browser.h"
#include "platform/engine/log.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace backends::linux {

XdgOpenBrowser::~XdgOpenBrowser()
{
    // xdg-open hands the address over and ends; waiting for it keeps no zombie behind.
    Reap(true);
}

bool XdgOpenBrowser::Available()
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // "/usr/bin:/bin" gives "/usr/bin", then "/bin", whose missing colon leaves nothing and
        // ends the loop.
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        const std::filesystem::path program =
            std::filesystem::path(folder.empty() ? "." : folder) / "xdg-open";
        if (access(program.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

void XdgOpenBrowser::Open(const std::string& url)
{
    _record.Write(devices::ExternalBrowser::kRecordName, {{"url", devices::WithoutToken(url)}});
    // The address is one argument of the program, never a shell's text.
    std::string program = _program;
    // argv needs writable strings, hence the local copies; the child has its own memory, so they
    // may go when Open returns.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself. Without a child there is nothing to reap, so
    // no launch is stored.
    if (failed != 0) {
        engine::Log::Warning("External browser: cannot run {}: {}", _program, std::strerror(failed));
        return;
    }
    engine::Log::Info("External browser: {}", devices::WithoutToken(url));
    _launches.push_back({pid, url});
}

void XdgOpenBrowser::Deliver()
{
    if (!_launches.empty()) {
        Reap(false);
    }
}

void XdgOpenBrowser::Reap(bool wait)
{
    std::erase_if(_launches, [&](const Launch& launch) {
        int status = 0;
        pid_t done = 0;
        // A signal can interrupt the wait; without the retry a living child would be dropped from
        // the list.
        do {
            done = waitpid(launch.pid, &status, wait ? 0 : WNOHANG);
        } while (done < 0 && errno == EINTR);
        if (done == 0) {
            return false;  // still running
        }
        // A child ended by a signal has no exit status and is shown as -1. When waitpid itself
        // fails, the launch is dropped without a warning.
        if (done > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            engine::Log::Warning("External browser: {} failed to open {} (exit status {})", _program,
                                 devices::WithoutToken(launch.url), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        return true;
    });
}

}  // namespace backends::linux
