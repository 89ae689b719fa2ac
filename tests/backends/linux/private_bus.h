#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A private D-Bus session bus started by a test, with the services the test starts on it; all
// of them end with it. `skipReason` says why the bus could not start (then `ok` is false).
class PrivateBus
{
public:
    // A session bus as the desktop's, or one with the configuration file `config`.
    explicit PrivateBus(const std::string& config = {})
    {
        if (!std::filesystem::exists("/usr/bin/dbus-daemon")) {
            skipReason = "dbus-daemon is not installed";
            return;
        }
        ok = Start(config);
    }
    ~PrivateBus()
    {
        // Services first, the bus last.
        for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
            kill(*it, SIGTERM);
            waitpid(*it, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ok = false;
    std::string skipReason;
    std::string address;

    // Starts a program on the bus (its DBUS_SESSION_BUS_ADDRESS set, with `extraEnv`), its output
    // dropped and `input` written to its standard input, which is then closed. False when it
    // could not be started.
    bool Run(const std::vector<std::string>& args, std::vector<std::string> extraEnv = {},
             const std::string& input = {})
    {
        extraEnv.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
        // Close-on-exec, so that the program sees the end of its input (its own copy is dup'ed).
        int in[2];
        if (pipe2(in, O_CLOEXEC) != 0) {
            return false;
        }
        const pid_t pid = Spawn(args, extraEnv, -1, in[0]);
        close(in[0]);
        if (!input.empty() && pid > 0) {
            [[maybe_unused]] const ssize_t written = write(in[1], input.data(), input.size());
        }
        close(in[1]);
        if (pid > 0) {
            _children.push_back(pid);
        }
        return pid > 0;
    }

    // Waits up to 10 s for a name to be owned on the bus; `hasOwner` asks the bus.
    static bool WaitFor(const std::function<bool()>& hasOwner)
    {
        for (int i = 0; i < 200; ++i) {
            if (hasOwner()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    static pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                       int stdoutFd, int stdinFd)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdinFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
        }
        if (stdoutFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        // Their complaints about the test machine (fd limits, no session) are not the test's.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        // The test's environment, where `extraEnv` does not set the same variable.
        auto named = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
        std::vector<std::string> envStrings = extraEnv;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (std::none_of(extraEnv.begin(), extraEnv.end(),
                             [&](const std::string& set) { return named(set) == named(entry); })) {
                envStrings.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (auto& e : envStrings) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    bool Start(const std::string& config)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            skipReason = "no pipe for dbus-daemon";
            return false;
        }
        const std::string kind = config.empty() ? std::string("--session") : "--config-file=" + config;
        const pid_t bus = Spawn(
            {"/usr/bin/dbus-daemon", kind, "--nofork", "--nopidfile", "--print-address=1"}, {}, fds[1], -1);
        close(fds[1]);
        if (bus > 0) {
            _children.push_back(bus);
        }
        std::FILE* out = fdopen(fds[0], "r");
        char line[1024] = {};
        const bool read = bus > 0 && out && std::fgets(line, sizeof line, out);
        if (out) {
            std::fclose(out);
        }
        address = line;
        while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) {
            address.pop_back();
        }
        if (!read || address.empty()) {
            skipReason = "dbus-daemon --session did not start here";
            return false;
        }
        return true;
    }

    std::vector<pid_t> _children;  // the bus first
};
