/*
 * Starts an X server as a child process and learns its display through a pipe: the child gets the
 * write end's number as an argument and the constructor reads digits up to a newline. Afterwards
 * either the display or the problem is set, and the destructor ends the child.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

// An Xvfb server on a display it picks itself (-displayfd), so parallel runs never clash. Ends
// with the object. `problem()` says why there is none (for a test's skip).
class XvfbServer
{
public:
    XvfbServer(int width, int height)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            _problem = "no pipe";
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              screen.c_str(), "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The child holds its own copy of the write end. With this one closed, a server that exits
        // early gives end of file at once instead of a full wait.
        close(fds[1]);
        if (spawned != 0) {
            _pid = 0;
            _problem = "Xvfb is not installed (Debian package xvfb)";
            close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        // The ten-second limit applies to each byte, not to the whole number.
        while (poll(&ready, 1, 10000) == 1) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            _problem = "Xvfb did not start";
            return;
        }
        _display = ":" + number;
    }
    ~XvfbServer()
    {
        // Zero marks that nothing was spawned; kill with pid 0 would signal the test's own process
        // group. The wait reaps the child so no zombie remains.
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return _display; }
    const std::string& problem() const { return _problem; }

private:
    pid_t _pid = 0;
    std::string _display;
    std::string _problem;
};
